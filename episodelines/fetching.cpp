/*
 * Builds the engines a run fetches with and wraps them so that fetches are counted, logged and,
 * once a stop came, refused. The two factory functions at the end read the program's settings and
 * pass its preset through commandLineConfig; a RunFetcher owns such an engine and shows each reply
 * it obtains to the observer, the FetchLog and the Progress, in that order, before returning it.
 * Log and progress are held by reference, so they must outlive the fetcher. The observer is one
 * for the whole process and guarded by a mutex.
 */
#include "episodelines/fetching.h"

#include "episodelines/progress.h"
#include "episodelines/signals.h"
#include "flvpicker/httpclient.h"
#include "settingsfile/network.h"
#include "settingsfile/settingsfile.h"
#include "webreq/engine.h"

#include <mutex>

namespace episodelines {

namespace {
// Page bodies can be large, so only this many are held; addresses and failures are recorded
// without such a bound.
constexpr int kPagesKept = 8;

std::mutex g_observerMutex;
ReplyObserver g_observer;

// Returns a copy, so the caller runs the observer after the lock is released and a callback may
// itself call setReplyObserver without deadlock.
ReplyObserver observer()
{
    const std::lock_guard<std::mutex> lock(g_observerMutex);
    return g_observer;
}

// The program's engine configuration as the command line runs it.
webreq::EngineConfig commandLineConfig(webreq::EngineConfig config, const QString &program)
{
    config.timeLimits = true;
    const settingsfile::Reader ini(program);
    // If the settings file has a fault, the preset's agent and proxy stay in force. The same holds
    // for a value that is blank after trimming.
    if (ini.fault().isEmpty()) {
        const QString agent = ini.value(QStringLiteral("network/useragent")).trimmed();
        if (!agent.isEmpty())
            config.userAgent = agent.toUtf8();
        const QString proxy = ini.value(QStringLiteral("network/proxy")).trimmed();
        if (!proxy.isEmpty())
            config.proxy = proxy.toUtf8();
    }
    return config;
}

}  // namespace

void setReplyObserver(ReplyObserver o)
{
    const std::lock_guard<std::mutex> lock(g_observerMutex);
    g_observer = std::move(o);
}

QString replyLine(const QString &address, const webreq::Reply &reply, std::chrono::milliseconds took)
{
    QString what = failureReason(reply);
    // An empty reason means the fetch did not fail. A reply without a status code, 0, then reads
    // "answered"; a time of 1250 ms is written as 1.25 s.
    if (what.isEmpty())
        what = reply.status > 0 ? QStringLiteral("status %1").arg(reply.status) : QStringLiteral("answered");
    return QStringLiteral("GET %1: %2, %3 s")
        .arg(address, what, QString::number(double(took.count()) / 1000.0, 'f', 2));
}

QString failureReason(const webreq::Reply &reply)
{
    using webreq::Failure;
    switch (reply.failure) {
    case Failure::None:
        break;
    case Failure::BadAddress:
        return QStringLiteral("not an address that can be fetched");
    case Failure::NoHost:
        return QStringLiteral("the host name does not resolve");
    case Failure::Refused:
        return QStringLiteral("connection refused");
    case Failure::Timeout:
        return QStringLiteral("timed out");
    case Failure::Transport:
        return QStringLiteral("the connection broke");
    case Failure::TooLarge:
        return QStringLiteral("reply too large");
    case Failure::Status:
        return QStringLiteral("status %1").arg(reply.status);
    case Failure::Abandoned:
        return QStringLiteral("abandoned");
    case Failure::Other:
        return reply.reason.isEmpty() ? QStringLiteral("failed") : reply.reason;
    }
    // An engine may report no failure for an error page, so the status is tested as well: 404
    // gives "status 404", while 302 falls through to the empty text.
    if (reply.status >= 400)
        return QStringLiteral("status %1").arg(reply.status);
    return QString();
}

void FetchLog::note(const QString &address, const webreq::Reply &reply)
{
    m_addresses.append(address);
    // The tabbed programs read an error page as a page; it still tells why a run
    // found nothing.
    const bool answered = reply.ok && (reply.status == 0 || reply.status < 400);
    // An abandoned fetch comes from the stop, not from the site, so it must not be given as the
    // reason a run found nothing.
    if (!answered && reply.failure != webreq::Failure::Abandoned) {
        // The old count is compared, so only the first failure sets the text; later ones just
        // raise the number.
        if (m_failures++ == 0)
            m_firstFailure = QStringLiteral("%1: %2").arg(address, failureReason(reply));
    }
    if (answered && m_pages.size() < kPagesKept)
        m_pages.append({address, reply.body});
}

RunFetcher::RunFetcher(std::unique_ptr<webreq::Fetcher> inner, Progress &progress, FetchLog &log)
    : m_inner(std::move(inner)), m_progress(progress), m_log(log)
{
}

webreq::Reply RunFetcher::get(const QString &address)
{
    // Refused before the counter, so a fetch that never started reaches neither the observer, the
    // log nor the progress display.
    if (stopping())
        return webreq::Reply::failed(webreq::Failure::Abandoned, QStringLiteral("%1: stopped").arg(address));
    ++m_fetches;
    // Taken once before the fetch: replacing the observer while the engine waits takes effect from
    // the next fetch.
    const ReplyObserver watch = observer();
    const auto started = std::chrono::steady_clock::now();
    webreq::Reply reply = m_inner->get(address);
    if (watch)
        watch(address, reply,
              std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started));
    m_log.note(address, reply);
    m_progress.pageFetched();
    return reply;
}

void RunFetcher::expect(const QStringList &addresses)
{
    // A stopped run starts nothing more; forgetting the announced addresses drops the
    // transfers made for them.
    m_inner->expect(stopping() ? QStringList() : addresses);
}

std::unique_ptr<webreq::Fetcher> flvpickerEpisodeClient()
{
    const QString program = QStringLiteral("flvpicker");
    return std::make_unique<flvpicker::HttpClient>(
        commandLineConfig(webreq::EngineConfig::session(settingsfile::readNetworkSettings(program)), program),
        flvpicker::HttpClient::Ahead::Always);
}

std::unique_ptr<webreq::Fetcher> programEngine(const QString &program)
{
    const webreq::NetworkSettings network = settingsfile::readNetworkSettings(program);
    // flvpicker's clients are its engine preset plus the sending of an address in its
    // page's code page as bytes, the very class the window uses; the run's fetcher is
    // its list client (IdHTTP1), which fetches ahead only with several connections.
    if (program == QStringLiteral("flvpicker"))
        return std::make_unique<flvpicker::HttpClient>(
            commandLineConfig(webreq::EngineConfig::session(network), program),
            flvpicker::HttpClient::Ahead::WithSeveralConnections);
    return std::make_unique<webreq::Engine>(commandLineConfig(webreq::EngineConfig::tabbed(network), program));
}

}  // namespace episodelines
