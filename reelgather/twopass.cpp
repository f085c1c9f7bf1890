#include "reelgather/twopass.h"

#include "reelgather/textcut.h"

#include <utility>

namespace reelgather {

namespace {

// Pages 1, 2, 3... fetched in turn and joined, for as long as all text fetched so far
// names the next page. The whole text is searched, not the last page: a page that
// failed to load does not end the pass when an earlier page names the one after it.
QString collectPages(webreq::Fetcher &fetcher, const TwoPassSite &site, const Host &host, RunReport &report,
                     bool &firstPageFailed)
{
    QString collected;
    for (qint64 n = 1; !host.stopRequested(); ++n) {
        const PageText page = fetchPage(fetcher, site.pageAddress(n), site.charset);
        if (!page.ok) {
            report.failedFetches.append(page.reason);
            firstPageFailed = firstPageFailed || n == 1;
        }
        collected += page.text;
        if (!collected.contains(site.pageMarker(n + 1)))
            break;
    }
    return collected;
}

}  // namespace

Collected collectTwoPass(webreq::Fetcher &fetcher, const TwoPassSite &site, Host &host)
{
    Collected result;
    bool firstPageFailed = false;
    const QString collected = collectPages(fetcher, site, host, result, firstPageFailed);

    QList<ListedEpisode> episodes;
    const QStringList lines = splitAtCrLf(collected);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (std::optional<ListedEpisode> e = site.episode(lines.at(i)))
            episodes.append(std::move(*e));
    }
    // Every episode page is known once the listing is cut, so a fetcher that reads
    // ahead may start on them; they are announced after the first yield, so that a
    // window closed there has sent no episode request.
    QStringList pageAddresses;
    for (const ListedEpisode &e : std::as_const(episodes))
        pageAddresses.append(e.pageAddress);
    bool announced = false;

    for (const ListedEpisode &e : std::as_const(episodes)) {
        if (host.stopRequested())
            break;
        const QString line = e.title + QStringLiteral("$") + e.address + kCrLf;
        result.episodeLines += line;
        host.appendEpisodeLine(line);
        host.yield();
        if (host.stopRequested())
            break;
        if (!std::exchange(announced, true))
            fetcher.expect(pageAddresses);

        const PageText page = fetchPage(fetcher, e.pageAddress, site.charset);
        if (!page.ok)
            result.failedFetches.append(page.reason);
        if (host.stopRequested())
            break;
        const QStringList pageLines = splitAtCrLf(page.text);
        for (qsizetype j = 1; j < pageLines.size(); ++j) {
            if (const std::optional<QString> real = site.realAddress(pageLines.at(j))) {
                const QString text = e.title + QStringLiteral("$") + *real;
                result.realAddresses += text;
                host.appendRealAddress(text);
            }
        }
    }

    if (host.stopRequested())
        result.outcome = collect::Outcome::BrokeOff;
    else if (firstPageFailed)
        result.outcome = collect::Outcome::NotStarted;
    else if (!result.failedFetches.isEmpty())
        result.outcome = collect::Outcome::DoneWithFailures;
    return result;
}

}  // namespace reelgather
