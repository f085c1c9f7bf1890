#include "reelgather/twopass.h"

#include "reelgather/textcut.h"

#include <algorithm>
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
        const qsizetype before = collected.size();
        collected += page.text;
        // A page mostly names the next itself: the new text, with the end of the old
        // that a marker may begin in, is searched first, and the old text, which grows
        // with every page, only where that finds nothing.
        const QString marker = site.pageMarker(n + 1);
        const qsizetype tail = std::max<qsizetype>(0, before - marker.size() + 1);
        if (collected.indexOf(marker, tail) < 0 && !QStringView(collected).first(before).contains(marker))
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
    const MarkedLines episodeLines(site.episodeLine);
    QStringView listLine;
    for (qsizetype from = 0; episodeLines.next(collected, from, listLine);) {
        if (std::optional<ListedEpisode> e = site.episode(listLine))
            episodes.append(std::move(*e));
    }
    // Every episode page is known once the listing is cut, so a fetcher that reads
    // ahead may start on them; they are announced after the first yield, so that a
    // window closed there has sent no episode request.
    QStringList pageAddresses;
    for (const ListedEpisode &e : std::as_const(episodes))
        pageAddresses.append(e.pageAddress);
    bool announced = false;
    const MarkedLines realAddressLines(site.realAddressLine);

    for (const ListedEpisode &e : std::as_const(episodes)) {
        if (host.stopRequested())
            break;
        // Built in one piece: a chain of + makes a string for every step.
        QString line;
        line.reserve(e.title.size() + 1 + e.address.size() + kCrLf.size());
        line.append(e.title).append(u'$').append(e.address).append(kCrLf);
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
        QStringView pageLine;
        for (qsizetype from = 0; realAddressLines.next(page.text, from, pageLine);) {
            if (const std::optional<QString> real = site.realAddress(pageLine)) {
                QString text;
                text.reserve(e.title.size() + 1 + real->size());
                text.append(e.title).append(u'$').append(*real);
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
