// 56: album list pages of 25 videos and one page per video, both in GBK with CR LF
// lines. One layout serves all three programs: flvpicker follows the "videoImg"
// thumbnails, clipharvest and reelgather the "videoTitle" links; every episode page
// carries the flash address line that all three cut their key from.
#include "sitegen.h"

namespace samplesites::gen {

namespace {

// Part of the list and episode addresses alike. The aliases for clipharvest lead other album
// numbers to this one.
const QString kAlbumId = QStringLiteral("3319826");

// One layout for three programs, which differ in base address and folder. The context is held by
// reference and must outlive this object; the folder must end in "/", since names are appended to
// it directly.
struct Site56 {
    const SiteContext &ctx;
    QString folder;  // "w29/": the album's directory below the base address

    QString dir() const { return ctx.base + folder; }
    QString typedAddress() const { return dir() + QStringLiteral("album-aid-") + kAlbumId + QStringLiteral(".html"); }
    // The bare name serves the pager, whose links are relative, and pageAddress() puts the
    // directory before it. The alias pattern for clipharvest repeats this form, so the two must
    // change together.
    QString pageName(int n) const
    {
        return QStringLiteral("album-p-") + QString::number(n) + QStringLiteral("_aid-") + kAlbumId
            + QStringLiteral(".html");
    }
    QString pageAddress(int n) const { return dir() + pageName(n); }
    QString videoCode(const Episode &e) const
    {
        // The decimal number is encoded as text: episode 1 is "18951601" and becomes
        // "MTg5NTE2MDE". The URL alphabet and the dropped "=" keep the code fit for a file name in
        // an address.
        return QString::fromLatin1(QByteArray::number(18951600 + e.number)
                                       .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    }
    // The link as the list page gives it, relative to the album's directory.
    QString link(const Episode &e) const
    {
        // Episode 1 gives "play_album-aid-3319826_vid-MTg5NTE2MDE.html".
        return QStringLiteral("play_album-aid-") + kAlbumId + QStringLiteral("_vid-") + videoCode(e)
            + QStringLiteral(".html");
    }
    QString episodeAddress(const Episode &e) const { return dir() + link(e); }
    // The flash key: the flash address without the base address and ".swf".
    QString flashKey(const Episode &e) const
    {
        // The key ends in the plain number that videoCode() encodes, so episode 1 ends in
        // "0_/18951601". Expected results and episode pages both take it from here.
        return QStringLiteral("n_v19_/c28_/17_/12_/wulinwaizhuan_/1190099261_909_/1199000_/0_/")
            + QString::number(18951600 + e.number);
    }

    // Takes the first title up to its first space, so the album must hold at least one episode.
    QString albumName() const { return ctx.episodes.first().title.section(QLatin1Char(' '), 0, 0); }

    // Builds list page n, counted from 1, with both kinds of link for each video. The count in the
    // heading covers the whole album, not just this page.
    QString listPage(int n) const
    {
        QStringList l;
        l << QStringLiteral("<html>")
          << QStringLiteral("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />"
                            "<title>%1 - 56.com专辑</title></head>")
                 .arg(albumName())
          << QStringLiteral("<body>")
          << QStringLiteral("<div class=\"album_info\"><h2>%1 (共%2个)</h2></div>")
                 .arg(albumName())
                 .arg(ctx.episodes.size())
          << QStringLiteral("<ul class=\"album_list\">");
        const QString pad = ctx.padding(true);
        for (const Episode &e : ctx.page(n)) {
            l << QStringLiteral("<li>")
              << QStringLiteral(
                     "<p class=\"videoImg\"><a href=\"%1\"><img src=\"%2thumb/%3.jpg\" alt=\"\" title=\"%4\"></a></p>")
                     .arg(link(e), ctx.base, videoCode(e), e.title)
              << QStringLiteral("<p class=\"videoTitle\"><a href=\"%1\" title=\"%2\">%2</a></p>").arg(link(e), e.title);
            // The padding goes inside the list item, after both links, and is left out when empty.
            if (!pad.isEmpty())
                l << pad;
            l << QStringLiteral("</li>");
        }
        l << QStringLiteral("</ul>");
        QString pager = QStringLiteral("<div class=\"pager\">");
        // The links are bare file names. They resolve on the typed page as well as on the numbered
        // ones, because both lie in the album's directory.
        if (n > 1)
            pager += QStringLiteral("<a href=\"%1\">上一页</a>").arg(pageName(n - 1));
        if (n < ctx.pageCount())
            pager += QStringLiteral("<a href=\"%1\">下一页</a>").arg(pageName(n + 1));
        l << pager + QStringLiteral("</div>") << QStringLiteral("</body>") << QStringLiteral("</html>");
        return crlfLines(l);
    }

    // The input's value is the base address, the key and ".swf". It leaves out the album's folder,
    // so cutting off the base address and the ending yields exactly flashKey().
    QString episodePage(const Episode &e) const
    {
        QStringList l;
        l << QStringLiteral("<html>")
          << QStringLiteral("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />"
                            "<title>%1 - 56.com</title></head>")
                 .arg(e.title)
          << QStringLiteral("<body>") << QStringLiteral("<h1>%1</h1>").arg(e.title)
          << QStringLiteral("<div class=\"share\">")
          << QStringLiteral("<p><span>flash地址：</span><input id=\"flashurl\" class=\"input\" type=\"text\" "
                            "onclick=\"this.select();CopyInBoard(this.value);\" value=\"%1%2.swf\"> "
                            "<input class=\"btn_new\" type=\"button\" value=\"复制\" "
                            "onclick=\"document.getElementById('flashurl').click();\" /></p>")
                 .arg(ctx.base, flashKey(e))
          << QStringLiteral("</div>") << QStringLiteral("</body>") << QStringLiteral("</html>");
        return crlfLines(l);
    }

    void addPages(RouteTable &routes) const
    {
        // The first list is reachable under the typed address and under its page number, so a
        // client may start from either.
        routes.add(typedAddress(), htmlPage(listPage(1), true));
        for (int n = 1; n <= ctx.pageCount(); ++n)
            routes.add(pageAddress(n), htmlPage(listPage(n), true));
        // Removed episodes stay linked in the lists and keep their route, but answer with the
        // removed page.
        for (const Episode &e : ctx.episodes)
            routes.add(episodeAddress(e), e.removed ? removedPage() : htmlPage(episodePage(e), true));
    }

    // Collects the addresses in album order. The same function serves the expected runs of all
    // three programs, and addPages() tests the same flag.
    QStringList removedAddresses() const
    {
        QStringList out;
        for (const Episode &e : ctx.episodes)
            if (e.removed)
                out << episodeAddress(e);
        return out;
    }
};

Site56 flv56(const SiteContext &c)
{
    // flvpicker and clipharvest use the same folder name. Their pages are told apart by the base
    // address in the context.
    return {c, QStringLiteral("w29/")};
}
Site56 clip56(const SiteContext &c)
{
    return {c, QStringLiteral("w29/")};
}
Site56 reel56(const SiteContext &c)
{
    return {c, QStringLiteral("w48/")};
}

// Each list page is followed by the pages of its own episodes before the next list is fetched.
// With 30 episodes that is page 1, 25 episodes, page 2 and 5 episodes, 32 fetches in all.
QList<ExpectedRun> flvExpected(const SiteContext &c)
{
    const Site56 s = flv56(c);
    ExpectedRun r{c.key, QStringLiteral("开   始   分   析"), {}, {}, QString::number(c.pageCount()), {}, {}, {}};
    QStringList titles, lines;
    for (int n = 1; n <= c.pageCount(); ++n) {
        r.fetches << s.pageAddress(n);
        for (const Episode &e : c.page(n)) {
            titles << e.title;
            r.fetches << s.episodeAddress(e);
            // A removed episode still takes one line, so Memo2 stays in step with the titles in
            // Memo1.
            lines << (e.removed ? QString::fromUtf16(failure::kDeleted) : e.title + QLatin1Char('$') + s.flashKey(e));
        }
    }
    r.removedFetches = s.removedAddresses();
    r.boxes << lineBox(QStringLiteral("Memo1"), titles) << lineBox(QStringLiteral("Memo2"), lines)
            << lineBox(QStringLiteral("Edit1"), {s.pageAddress(c.pageCount())});
    return {r};
}

// Describes three runs: collecting forward, collecting in reverse, and generating the keys from
// the episode pages. Collecting reads list pages alone, so removed episodes are counted and listed
// there like the others.
QList<ExpectedRun> clipExpected(const SiteContext &c)
{
    const Site56 s = clip56(c);
    const QString count = QStringLiteral("共抓取到%1个视频").arg(c.episodes.size());
    // Rounds up to whole pages: 25 episodes give 49 / 25 = 1, and 26 give 50 / 25 = 2. The 25 must
    // match the page size in site56Generators().
    const int pages = (int(c.episodes.size()) + 24) / 25;  // the collector's own arithmetic
    QStringList lines, fetches;
    // Page 1 is fetched once before the loop and again inside it; 26 episodes make the sequence
    // page 1, page 1, page 2.
    fetches << s.pageAddress(1);
    for (int n = 1; n <= pages; ++n) {
        fetches << s.pageAddress(n);
        for (const Episode &e : c.page(n))
            lines << e.title + QLatin1Char('$') + s.episodeAddress(e);
    }
    QList<ExpectedRun> runs;
    runs.append(ExpectedRun{c.key, QStringLiteral("正序"), {}, {}, {}, {}, fetches, {}});
    runs.last().boxes << textBox(QStringLiteral("Text2"), count) << textBox(QStringLiteral("Text3"), crlfLines(lines));
    // The reverse run fetches the same pages in the same order and turns only the finished list
    // around, across page borders.
    runs.append(ExpectedRun{c.key, QStringLiteral("反序"), {}, {}, {}, {}, fetches, {}});
    runs.last().boxes << textBox(QStringLiteral("Text2"), count)
                      << textBox(QStringLiteral("Text3"), crlfLines(QStringList(lines.crbegin(), lines.crend())));

    // This run names the forward command as well, and its keys follow the forward order. It
    // fetches episode pages but no list pages.
    ExpectedRun gen{c.key, QStringLiteral("生成"), {}, QStringLiteral("正序"), {}, {}, {}, s.removedAddresses()};
    QStringList keys;
    for (int n = 1; n <= pages; ++n)
        for (const Episode &e : c.page(n)) {
            gen.fetches << s.episodeAddress(e);
            // A removed episode yields the failure text followed by its address instead of a key,
            // so Text4 keeps one line per episode.
            keys << (e.removed ? QString::fromUtf16(failure::kOpenByHand) + s.episodeAddress(e) : s.flashKey(e));
        }
    const QString text4 = crlfLines(keys);
    gen.boxes << textBox(QStringLiteral("Text4"), text4) << textBox(QStringLiteral("Text12"), dropLast(text4));
    runs.append(gen);
    return runs;
}

// All list pages are fetched first and the episode pages after them, unlike in flvExpected(),
// where they alternate. For 30 episodes that is 2 lists and then 30 episodes.
QList<ExpectedRun> reelExpected(const SiteContext &c)
{
    const Site56 s = reel56(c);
    ExpectedRun r{c.key, QStringLiteral("采集"), {}, {}, {}, {}, {}, s.removedAddresses()};
    for (int n = 1; n <= c.pageCount(); ++n)
        r.fetches << s.pageAddress(n);
    QString text5, text6;
    for (const Episode &e : c.episodes) {
        // Both boxes use this form of the title, while the other two programs are expected to keep
        // the title as it is.
        const QString title = withoutSpaces(e.title);
        // Text5 holds the relative link as the list page gives it, not the full address that
        // clipharvest shows.
        text5 += title + QLatin1Char('$') + s.link(e) + QStringLiteral("\r\n");
        r.fetches << s.episodeAddress(e);
        // A removed episode is fetched and stands in Text5 but leaves no line in Text6, so the
        // line numbers of the two boxes can differ.
        if (!e.removed)
            text6 += title + QLatin1Char('$') + s.flashKey(e) + QStringLiteral("\r\n");
    }
    r.boxes << textBox(QStringLiteral("Text5"), text5) << textBox(QStringLiteral("Text6"), text6);
    return {r};
}

}  // namespace

// The page size of 25 is the same for the three programs and has to agree with the rounding in
// clipExpected().
QList<SiteGenerator> site56Generators()
{
    const QString album = QStringLiteral("武林外传");
    return {
        {{Program::Flvpicker, QStringLiteral("site56")},
         album,
         25,
         true,
         [](const SiteContext &c, RouteTable &r) { flv56(c).addPages(r); },
         [](const SiteContext &c) {
             return SiteSample{c.key,  QStringLiteral("56网"),  QStringLiteral("sites"), QStringLiteral("site56"),
                               c.base, flv56(c).typedAddress(), QStringLiteral("Edit1"), c.pageCount()};
         },
         flvExpected},
        {{Program::Clipharvest, QStringLiteral("site56")},
         album,
         25,
         true,
         [](const SiteContext &c, RouteTable &r) {
             clip56(c).addPages(r);
             // The address box starts with an album of the program's own choosing:
             // every album number of the directory shows the sample album.
             const QString folder
                 = QString(r.targetOf(clip56(c).dir())).replace(QLatin1Char('.'), QStringLiteral("\\."));
             // The left side is a regular expression, hence the escaped dots in the folder. The
             // captured page number is carried over: "album-p-2_aid-555.html" leads to
             // "album-p-2_aid-3319826.html".
             r.addAlias(folder + QStringLiteral("album-p-(\\d+)_aid-\\d+\\.html"),
                        QString(r.targetOf(clip56(c).dir())) + QStringLiteral("album-p-\\1_aid-") + kAlbumId
                            + QStringLiteral(".html"));
             // Any album number without a page leads to the typed address. Episode links are not
             // caught, because "play_" stands between the folder and "album-aid-".
             r.addAlias(folder + QStringLiteral("album-aid-\\d+\\.html"),
                        QString(r.targetOf(clip56(c).typedAddress())));
         },
         [](const SiteContext &c) {
             return SiteSample{c.key,  QStringLiteral("５６专辑"), QStringLiteral("sites"), QStringLiteral("site56"),
                               c.base, clip56(c).typedAddress(),   QStringLiteral("Text1"), 0};
         },
         clipExpected},
        {{Program::Reelgather, QStringLiteral("site56")},
         album,
         25,
         true,
         [](const SiteContext &c, RouteTable &r) { reel56(c).addPages(r); },
         [](const SiteContext &c) {
             // The typed address belongs in Text4 here, and in Edit1 and Text1 for the other two
             // programs.
             return SiteSample{c.key,  QStringLiteral("56专辑"), QStringLiteral("sites"), QStringLiteral("site56"),
                               c.base, reel56(c).typedAddress(), QStringLiteral("Text4"), 0};
         },
         reelExpected},
    };
}

}  // namespace samplesites::gen
