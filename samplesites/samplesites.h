#pragma once
// Sample video sites for the three collectors: generated albums (list pages, feeds,
// episode pages) in each site's own charset, the settings that point a program at
// them, and the result every collector is expected to leave in its boxes.
//
// Every page is generated for one server base address ("http://127.0.0.1:PORT/"):
// each program and site has its own folder below it (base addresses such as
// http://127.0.0.1:PORT/clipharvest/site56/), because the programs look for different
// markers on what is, on the real network, the same site.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

namespace samplesites {

enum class Program { Flvpicker, Clipharvest, Reelgather };
// "flvpicker", "clipharvest", "reelgather"
QString programName(Program program);
std::optional<Program> programFromName(const QString &name);

// The album every site serves.
struct AlbumSpec {
    int episodes = 45;
    // 1-based episode numbers whose episode page is gone (answered 404). Empty: the
    // default choice of defaultRemoved(). Sites whose collectors fetch no episode page
    // (Tudou feeds, Sina listings) list every episode and have nothing to remove.
    QList<int> removed;
    bool noRemoved = false;  // true: no episode is removed, whatever `removed` says
    // Entries per list page; 0 takes the site's own page size (Youku 40, 56 25,
    // Sina 16, 六间房 and 偶偶网 20). The clipharvest collectors work out their page
    // count from the site's own size, so change it only for flvpicker and reelgather.
    int perPage = 0;
    // Extra bytes of harmless markup in every list entry, to make big pages.
    int entryPadding = 0;

    QList<int> removedEpisodes() const;
    static QList<int> defaultRemoved(int episodes);
};

// One site of one program.
struct SiteKey {
    Program program;
    QString site;  // "youku", "sixroom", "shuangtv", "tudou", "site56", "sina", "oouu", "home"
    bool operator==(const SiteKey &) const = default;
};

// Every site of every program, in the order the programs show them.
QList<SiteKey> allSites();
QList<SiteKey> sitesOf(Program program);

// An answer of the sample server.
struct Page {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
};

// Target ("/clipharvest/site56/w29/album-p-1_aid-3319826.html", query included) to page.
class RouteTable {
public:
    explicit RouteTable(const QString &serverBase = QString());

    QString serverBase() const { return m_serverBase; }
    // `address` is absolute and starts with the server base.
    void add(const QString &address, Page page);
    // A target matching `pattern` is looked up as pattern.replace(target, replacement)
    // when it has no page of its own.
    void addAlias(const QString &pattern, const QString &replacement);
    const Page *find(const QByteArray &target) const;
    const Page *findAddress(const QString &address) const;
    QByteArray targetOf(const QString &address) const;

    int size() const { return int(m_pages.size()); }
    QList<QByteArray> targets() const;
    void merge(const RouteTable &other);

private:
    QString m_serverBase;
    QHash<QByteArray, Page> m_pages;
    QList<std::pair<QRegularExpression, QString>> m_aliases;
};

// What to type or paste, and where the program's settings must point.
struct SiteSample {
    SiteKey key;
    QString label;          // the site's caption in the program, e.g. "优酷网", "５６专辑"
    QString settingsGroup;  // "sites" (or "about"); empty when the program takes the typed address only
    QString settingsKey;    // e.g. "site56"
    QString baseAddress;    // value of the setting: the site's folder, ending in "/"
    QString sampleAddress;  // address to paste (flvpicker) or the one the address box starts with
    QString addressBox;     // "Edit1", "Text1", ...
    int pageCount = 0;      // flvpicker: what to type into Edit3; 0 when the site reads no page count
};

// One box as a command leaves it.
struct ExpectedBox {
    QString name;       // "Memo2", "Text3", "Text12", "Edit1", "Label18"...
    QStringList lines;  // the lines, without line ends
    // The whole text where the program fixes it byte for byte (tabbed programs: CR LF
    // after every line, a lone CR at the end of the hand-off box). For flvpicker's
    // memos the lines are what counts; text is the lines joined with CR LF.
    QString text;
};

// One command on the sample album, starting from the window as it opens (result boxes
// empty) with the sample address in the address box.
struct ExpectedRun {
    SiteKey key;
    QString command;    // caption of the button, e.g. "正序", "生成", "采集", "开   始   分   析"
    QString option;     // caption of the radio button selected first, or empty
    QString after;      // the command (same tab) whose result the input box holds, or empty
    QString pageCount;  // flvpicker: text of Edit3 when the button is pressed (empty: not read)
    QList<ExpectedBox> boxes;
    // Every address the command fetches, in order (the first page twice where the
    // collector fetches it twice). Removed episodes are among them.
    QStringList fetches;
    // The addresses among `fetches` that are answered 404.
    QStringList removedFetches;

    const ExpectedBox *box(const QString &name) const;
    QString id() const;  // "clipharvest/tudou/提交分析[反序]" and the like
};

// The whole sample: pages, samples and expected results for one server base.
struct SampleSet {
    RouteTable routes;
    QList<SiteSample> samples;
    QList<ExpectedRun> runs;

    const SiteSample *sample(const SiteKey &key) const;
    const ExpectedRun *run(const SiteKey &key, const QString &command, const QString &option = QString()) const;
    QList<const ExpectedRun *> runsOf(const SiteKey &key) const;
};

// `serverBase` is "http://127.0.0.1:PORT/". `sites` empty: every site.
SampleSet buildSampleSet(const QString &serverBase, const AlbumSpec &album = AlbumSpec(),
                         const QList<SiteKey> &sites = {});

// Base address of one site of one program: serverBase + "<program>/<site>/".
QString siteBase(const QString &serverBase, const SiteKey &key);

// Writes flvpicker.ini, clipharvest.ini and reelgather.ini into `dir` (created when
// missing), pointing every base address at the sample server. clipharvest's scratch
// file goes into `dir` too. Returns the files written; on failure an empty list and
// the reason in *error.
QStringList writeSettings(const QString &dir, const QString &serverBase, QString *error = nullptr);

// A movie-site resource station's API and the pages the rule sites' tests use, served
// with the whole sample (buildSampleSet with no sites named) under serverBase +
// "resource/". No built-in collector reads them.
namespace resource {
struct Vod {
    int id = 0;
    QString name;
    QStringList from;                                   // vod_play_from, one name a source
    QList<QList<std::pair<QString, QString>>> sources;  // per source: episode name, address
};
// ".../resource/api.php/provide/vod/": "?ac=list&pg=N" and "?ac=detail&ids=ID" follow.
QString apiAddress(const QString &serverBase);
QList<Vod> vods(const QString &serverBase);
// "name$id" CR LF for every title of every list page, in list order.
QString listLines(const QString &serverBase);
// "episode$address" CR LF for every episode of every source of one title.
QString detailLines(const QString &serverBase, int id);
// A Big5 listing of two pages, its titles with "&amp;", its links relative.
QString big5Address(const QString &serverBase, int page);
// Its lines with the entities decoded and the links resolved.
QString big5Lines(const QString &serverBase);
// A page whose next link is itself; pages endless-N.html that all give one entry.
QString selfLinkAddress(const QString &serverBase);
QString endlessAddress(const QString &serverBase, int page);
void addRoutes(const QString &serverBase, RouteTable &routes);
}  // namespace resource

// The failure lines of the collectors, as the programs write them.
namespace failure {
inline constexpr char16_t kDeletedOrError[] = u"此片已经删除或采集出错!请手动检查!";  // flvpicker Youku, 爽TV站
inline constexpr char16_t kDeleted[] = u"此片已经删除!";                    // flvpicker 六间房, 56, 偶偶网
inline constexpr char16_t kOpenByHand[] = u"分析失败，打开地址手动查看－";  // clipharvest 56 and Youku "生成"
}  // namespace failure

}  // namespace samplesites
