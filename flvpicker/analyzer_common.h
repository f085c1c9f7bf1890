#pragma once
// Steps that several analyzers share: the run's record of what it appended and told,
// the page count, the list-page fetch with its message, addresses in the page's own
// charset, and the next-marker test.

#include "flvpicker/analyzers.h"
#include "flvpicker/ansi.h"
#include "flvpicker/sites.h"
#include "flvpicker/textops.h"
#include "settingsfile/markers.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace flvpicker::detail {

// The run's side of the host: every line and message goes to the window and into
// the run's result, so that a caller other than the window learns what happened.
class Run {
public:
    explicit Run(Host &runHost) : host(runHost) {}

    void clearLists();  // the title list, then the episode-line list
    void title(const QByteArray &line);
    void episodeLine(const QByteArray &line);
    // A failure line in place of an episode line.
    void failureLine(const QByteArray &line);
    void tell(const QString &text);
    // Tells the user that what they typed cannot be used; the run ends on bad input.
    void refuse(const QString &text);
    bool anyLines() const { return !m_result.titles.isEmpty() || !m_result.episodeLines.isEmpty(); }

    // The run went to its end.
    RunResult finished();
    // The run stopped: NotStarted before any line, BrokeOff after.
    RunResult stopped();

    Host &host;

private:
    RunResult m_result;
    bool m_failures = false;
};

// The page count that the page-count box's text stands for: empty or "0" counts as
// 1; otherwise a whole number, spaces around it and a sign allowed. A count below 1
// collects nothing. Text that is no whole number, and a count above kMostPages
// (however many digits it has), tell the user and give nothing.
std::optional<int> pageCountOf(Run &run);

// The start of a paging site's run: the page-count box is read once; when it holds no
// count the user is told so and nothing else happens (nullopt). Otherwise the two lists
// are cleared and the box settled, in the order the site takes them, and the count given.
enum class ClearLists { BeforeSettling, AfterSettling };
std::optional<int> beginPagedRun(Run &run, ClearLists when);

// An address in the charset of the page it was taken from (see Charset).
using flvpicker::Charset;
QString addressInCharset(const QByteArray &address, Charset charset);

// When a paging site writes a page's address into the address box.
enum class AddressShown { Never, BeforeFetch, AfterFetch };
struct PagedSite {
    ClearLists clearLists;
    Charset charset;
    AddressShown shown;
};
using PageAddressOf = std::function<QByteArray(int page)>;
using CollectPage = std::function<void(const QByteArray &address, const QByteArray &page)>;

// Pages 1 to pageCount in order: each fetched with the list client (decoded as the
// site's charset says), shown in the address box as the site does, and handed to
// collect. The list client hears of the pages a batch ahead, so that a large count
// costs no more than a batch of addresses. A failed page stops the run.
RunResult collectPages(Run &run, webreq::Fetcher &listClient, const PagedSite &site, int pageCount,
                       const PageAddressOf &addressOf, const CollectPage &collect);

// The whole run of a site whose page addresses follow from the typed address alone:
// the page count settled and read, the typed address read, then collectPages.
RunResult runPagedSite(Run &run, webreq::Fetcher &listClient, const PagedSite &site,
                       const std::function<QByteArray(const QByteArray &typed, int page)> &addressOf,
                       const CollectPage &collect);

// Fetches a list page or feed, decoded from UTF-8 for the UTF-8 sites; on failure
// tells the user which address failed.
std::optional<QByteArray> fetchListPage(Run &run, webreq::Fetcher &client, const QByteArray &address, Charset charset);

// An episode page, undecoded; nothing when the fetch failed.
std::optional<QByteArray> fetchEpisodePage(webreq::Fetcher &client, const QByteArray &address, Charset charset);

// One pass of an episode loop: the episode page's address as it will be fetched, and
// the title cut from the list page (empty where the title comes from the episode page).
struct Episode {
    QByteArray address;
    QByteArray title;
};
// The passes of an episode loop over a page: the first always, then one more while
// the start marker still occurs in what is left. Each pass cuts one episode and moves
// the view past it; the view looks into the page, so no step copies the rest of it.
QList<Episode> episodePasses(QByteArrayView page, QByteArrayView startMarker,
                             const std::function<Episode(QByteArrayView &rest)> &pass);
// Tells the episode client which pages come next, in the order they will be fetched.
void expectEpisodes(webreq::Fetcher &client, const QList<Episode> &episodes, Charset charset);

// The episodes of a list page whose titles come from the list: each title, then the
// episode page fetched and lineOf's episode line made from its body, or the site's
// failure line when the fetch failed.
void collectEpisodes(Run &run, webreq::Fetcher &episodeClient, const QList<Episode> &episodes, Charset charset,
                     const char16_t *failureLine,
                     const std::function<QByteArray(const Episode &episode, const QByteArray &body)> &lineOf);

// A collector's fixed texts as one run uses them: loaded once at the run's start, the
// texts in code page 936 as the pages are cut.
struct SiteMarkers {
    explicit SiteMarkers(const settingsfile::MarkerSet &set) : values(set.load()) {}
    QByteArray bytes(QStringView name) const;
    qsizetype number(QStringView name) const;
    settingsfile::Markers values;
};
// Entries of a table; every default is ASCII.
settingsfile::MarkerDef textMarker(const char16_t *name, const char *value);
settingsfile::MarkerDef numberMarker(const char16_t *name, int value);
// The units between the end of the marker before it and what is cut (see
// settingsfile::MarkerKind::Beyond).
settingsfile::MarkerDef beyondMarker(const char16_t *name, int value);

inline bool occurs(QByteArrayView marker, QByteArrayView text)
{
    return markerPos(marker, text) != 0;
}

}  // namespace flvpicker::detail
