#include "episodelines/fetching.h"

#include "episodelines/progress.h"
#include "episodelines/signals.h"
#include "webreq/webreq.h"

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
    // A reply that came in while the stop arrived still counts: it was fetched.
    if (!reply.ok)
        ++m_failures;
    m_progress.pageFetched();
    return reply;
}

std::unique_ptr<webreq::Fetcher> requestFetcher()
{
    return std::make_unique<webreq::RequestFetcher>();
}

}  // namespace episodelines
