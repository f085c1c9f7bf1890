#pragma once
// Steps that several analyzers share: the run's record of what it appended and told,
// the page count, the list-page fetch with its message, addresses in the page's own
// charset, and the next-marker test.

#include "flvpicker/analyzers.h"
#include "flvpicker/ansi.h"
#include "flvpicker/textops.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace flv::detail {

// The run's side of the host: every line and message goes to the window and into
// the run's result, so that a caller other than the window learns what happened.
class Run {
public:
    explicit Run(Host &host) : host(host) {}

    void clearLists();  // the title list, then the episode-line list
    void title(const QByteArray &line);
    void episodeLine(const QByteArray &line);
    // A failure line in place of an episode line.
    void failureLine(const QByteArray &line);
    void tell(const QString &text);
    bool anyLines() const { return !m_result.titles.isEmpty() || !m_result.episodeLines.isEmpty(); }

    // The run went to its end.
    RunResult finished();
    // The run stopped: NotStarted before any line, BrokeOff after.
    RunResult stopped();
    RunResult &result() { return m_result; }

    Host &host;

private:
    RunResult m_result;
    bool m_failures = false;
};

// The page count that the page-count box's text stands for: empty or "0" counts as
// 1; otherwise a whole number, spaces around it and a sign allowed. A count below 1
// collects nothing. Text that is no whole number, and a count above kMostPages
// (however many digits it has), tell the user and give nothing.
std::optional<int> ReadPageCount(Run &run);

// The start of a paging site's run: the page-count box is read once; when it holds no
// count the user is told so and nothing else happens (nullopt). Otherwise the two lists
// are cleared and the box settled, in the order the site takes them, and the count given.
enum class ClearLists { BeforeSettling, AfterSettling };
std::optional<int> BeginPagedRun(Run &run, ClearLists when);

// The charset a site's pages come in. Non-ASCII characters of an address taken from
// such a page are percent-encoded in that charset, as a browser does for a link on it.
enum class Charset { Utf8, Gbk };
QString PageAddress(const QByteArray &address, Charset charset);

// Pages 1 to pageCount in order: visit gets each page's address and says whether the
// run goes on. The list client hears of the pages a batch ahead, so that a large
// count costs no more than a batch of addresses. False when visit stopped the run.
bool ForEachPage(webreq::Fetcher &listClient, int pageCount, Charset charset,
                 const std::function<QByteArray(int page)> &addressOf,
                 const std::function<bool(const QByteArray &address)> &visit);

// Fetches a list page or feed, decoded from UTF-8 for the UTF-8 sites; on failure
// tells the user which address failed.
std::optional<QByteArray> FetchListPage(Run &run, webreq::Fetcher &client, const QByteArray &address, Charset charset);

// An episode page, undecoded; nothing when the fetch failed.
std::optional<QByteArray> FetchEpisodePage(webreq::Fetcher &client, const QByteArray &address, Charset charset);

// One pass of an episode loop: the episode page's address as it will be fetched, and
// the title cut from the list page (empty where the title comes from the episode page).
struct Episode {
    QByteArray address;
    QByteArray title;
};
// Tells the episode client which pages come next, in the order they will be fetched.
void ExpectEpisodes(webreq::Fetcher &client, const QList<Episode> &episodes, Charset charset);

inline bool Occurs(QByteArrayView marker, QByteArrayView text)
{
    return MarkerPos(marker, text) != 0;
}

}  // namespace flv::detail
