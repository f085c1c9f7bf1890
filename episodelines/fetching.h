#pragma once
// The fetchers of a run. Every collector gets the engine its own window uses (the
// program's preset with the [network] settings in force, so that --connections,
// --retries and --pause take effect), wrapped here: the wrapper counts pages for the
// progress display, and once SIGINT or SIGTERM came it fails every further fetch as
// abandoned, so that the run ends quickly with what it has. A fetch already waiting
// is abandoned by the engine itself, through the wait hook of the run's thread.

#include "webreq/fetcher.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace episodelines {

class Progress;

// What the fetches of one run came to, for the line that says why a run failed or
// found nothing: the first fetch that failed (or answered an error status), and the
// first pages that answered, to look for the markers that matched nothing. Only the
// run's thread writes it while the run goes; the main thread reads it after.
class FetchLog {
public:
    struct Page {
        QString address;
        QByteArray body;
    };
    void note(const QString &address, const webreq::Reply &reply);

    // "http://…: status 404", or the empty text when every fetch answered.
    QString firstFailure() const { return m_firstFailure; }
    int failures() const { return m_failures; }
    // The first few pages that answered, in the order they were asked for.
    const QList<Page> &pages() const { return m_pages; }
    // Every address asked for, in order.
    const QStringList &addresses() const { return m_addresses; }

private:
    QString m_firstFailure;
    int m_failures = 0;
    QList<Page> m_pages;
    QStringList m_addresses;
};

// Why a fetch failed, in a few words: a status code, refused, does not resolve...
QString failureReason(const webreq::Reply &reply);

// Called on the run's thread with each reply a run's fetcher hands back (--verbose):
// the address asked for, the reply and how long it took. An empty function removes it.
using ReplyObserver
    = std::function<void(const QString &address, const webreq::Reply &reply, std::chrono::milliseconds took)>;
void setReplyObserver(ReplyObserver observer);
// The line --verbose writes for one reply: "GET ADDRESS: status 200, 0.12 s".
QString replyLine(const QString &address, const webreq::Reply &reply, std::chrono::milliseconds took);

class RunFetcher final : public webreq::Fetcher {
public:
    RunFetcher(std::unique_ptr<webreq::Fetcher> inner, Progress &progress, FetchLog &log);

    webreq::Reply get(const QString &address) override;
    void expect(const QStringList &addresses) override;

    int fetches() const { return m_fetches; }
    FetchLog &log() { return m_log; }

private:
    std::unique_ptr<webreq::Fetcher> m_inner;
    Progress &m_progress;
    FetchLog &m_log;
    int m_fetches = 0;
};

// The engine the program's window fetches with, configured by its [network] settings
// (with --config, --set and the network flags in force); for flvpicker its list client.
// From the command line every engine keeps the time limits of webreq::limits()
// (flvpicker's window has none), and sends [network] useragent and goes through
// [network] proxy where they are set.
std::unique_ptr<webreq::Fetcher> programEngine(const QString &program);
// flvpicker's episode client (IdHTTP2): a client of its own, so that its cookies and
// connections stay apart from the list client's, as in the window.
std::unique_ptr<webreq::Fetcher> flvpickerEpisodeClient();

}  // namespace episodelines
