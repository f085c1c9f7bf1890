#include "episodelines/fetching.h"

#include "episodelines/progress.h"
#include "episodelines/signals.h"
#include "flvpicker/httpclient.h"
#include "webreq/engine.h"

namespace episodelines {

RunFetcher::RunFetcher(std::unique_ptr<webreq::Fetcher> inner, Progress &progress)
    : m_inner(std::move(inner)), m_progress(progress)
{
}

webreq::Reply RunFetcher::get(const QString &address)
{
    if (stopSignal() != 0)
        return webreq::Reply::failed(webreq::Failure::Abandoned, QStringLiteral("%1: stopped").arg(address));
    ++m_fetches;
    webreq::Reply reply = m_inner->get(address);
    m_progress.pageFetched();
    return reply;
}

void RunFetcher::expect(const QStringList &addresses)
{
    // A stopped run starts nothing more; forgetting the announced addresses drops the
    // transfers made for them.
    m_inner->expect(stopSignal() != 0 ? QStringList() : addresses);
}

std::unique_ptr<webreq::Fetcher> flvpickerEpisodeClient()
{
    return std::make_unique<flv::HttpClient>(webreq::readNetworkSettings(QStringLiteral("flvpicker")));
}

std::unique_ptr<webreq::Fetcher> programEngine(const QString &program)
{
    const webreq::NetworkSettings network = webreq::readNetworkSettings(program);
    // flvpicker's clients are its engine preset plus the sending of an address in its
    // page's code page as bytes, the very class the window uses; the run's fetcher is
    // its list client (IdHTTP1), which fetches ahead only with several connections.
    if (program == QStringLiteral("flvpicker"))
        return std::make_unique<flv::HttpClient>(network, flv::HttpClient::Ahead::WithSeveralConnections);
    return std::make_unique<webreq::Engine>(webreq::EngineConfig::tabbed(network));
}

}  // namespace episodelines
