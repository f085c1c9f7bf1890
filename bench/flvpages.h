#pragma once
// Generated pages for the flvpicker sites: a whole Youku album to serve from loopback,
// and one big list page per site for the cutting benchmarks. Titles are Chinese, so
// that the decoders and the double-byte handling do their real work.

#include <QByteArray>
#include <QList>
#include <QString>

namespace benchpages {

struct GenPage {
    QByteArray target;  // path and query, starting with "/"
    int status = 200;
    QByteArray body;
};

// A Youku play list as flvpicker reads it: the typed address (the play list's first
// page), `pageCount` list pages of `perPage` entries, one page per episode. Every
// `removedEvery`-th episode page is gone (404); 0 removes none.
struct YoukuAlbum {
    QByteArray typedAddress;
    int pageCount = 0;
    int episodes = 0;
    int removed = 0;
    QList<GenPage> pages;
    QList<QByteArray> fetches;  // every address the analyzer fetches, in order
    bool isEpisodeTarget(const QByteArray &target) const { return target.contains("/v_show/"); }
};
YoukuAlbum flvYoukuAlbum(const QByteArray &serverBase, int episodes, int perPage = 40, int removedEvery = 50);

enum class FlvSite { Youku, SixRoom, ShuangTV, Tudou, Site56, Sina, Oouu };
QList<FlvSite> allFlvSites();
QString siteName(FlvSite site);  // "youku", "sixroom", ...

// One list page holding `entries` entries of about `entryBytes` bytes each, as the
// site sends it (UTF-8 or GBK), and an episode page that its analyzer can cut.
struct BigListPage {
    QByteArray typedAddress;
    QByteArray listPage;
    QByteArray episodePage;
};
// site56Base is the 56 base address the analyzer looks for in the episode page.
BigListPage bigListPage(FlvSite site, int entries, int entryBytes, const QByteArray &site56Base);

QString episodeTitle(int n);  // "仙剑奇侠传 第00001集"

}  // namespace benchpages
