// Sina video albums: the album page and listing pages of 16 videos, in GBK. Each
// video shows a thumbnail link carrying its ids (clipharvest reads it up to "pic=")
// and a check box with a title link (flvpicker reads those). No episode page is
// fetched, so nothing is removed here.
#include "sitegen.h"

namespace samplesites::gen {

namespace {

// Both generators below use these ids, so the two programs see the same paths under their own base
// addresses.
const QString kAlbumId = QStringLiteral("1215459");
const QString kOwner = QStringLiteral("1406217950");

// Builds addresses, ids and pages for both programs from one context. The context is held by
// reference and must outlive this object.
struct Sina {
    const SiteContext &ctx;

    QString typedAddress() const { return ctx.base + QStringLiteral("a/") + kAlbumId + QStringLiteral(".html"); }
    QString pageAddress(int n) const
    {
        // The page number is the middle part and the last part stays 1: page 2 is
        // "a/1215459/2/1.html".
        return ctx.base + QStringLiteral("a/") + kAlbumId + QLatin1Char('/') + QString::number(n)
            + QStringLiteral("/1.html");
    }
    // Ids follow from the episode number, so they are the same on each run: episode 7 is 12345007,
    // and value() makes it "12345007-1406217950".
    QString videoId(const Episode &e) const { return QString::number(12345000 + e.number); }
    QString value(const Episode &e) const { return videoId(e) + QLatin1Char('-') + kOwner; }
    // What both programs make of the ids: the video's, "&uid=" and the owner's.
    QString collected(const Episode &e) const { return videoId(e) + QStringLiteral("&uid=") + kOwner; }
    // Takes the first title up to its first space. The album must not be empty, because first()
    // needs an element.
    QString albumName() const { return ctx.episodes.first().title.section(QLatin1Char(' '), 0, 0); }

    // Builds listing page n, counted from 1. The heading gives the size of the whole album, while
    // the list holds the videos of this page.
    QString page(int n) const
    {
        QStringList l;
        l << QStringLiteral("<html>")
          << QStringLiteral("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />"
                            "<title>%1 - 新浪播客</title></head>")
                 .arg(albumName())
          << QStringLiteral("<body>")
          << QStringLiteral("<div class=\"album_info\"><h2>%1</h2><span class=\"count\">[共%2个视频]</span></div>")
                 .arg(albumName())
                 .arg(ctx.episodes.size())
          << QStringLiteral("<form name=\"vlist\" action=\"%1\"><ul class=\"vlist\">").arg(typedAddress());
        // Fetched once and repeated after each video, so a page's size grows with its number of
        // videos. Empty padding adds no line.
        const QString pad = ctx.padding(true);
        for (const Episode &e : ctx.page(n)) {
            // This address appears in the links only. addPages() registers no route for it, as
            // neither program's expected run opens it.
            const QString play = ctx.base + QStringLiteral("v/b/") + value(e) + QStringLiteral(".html");
            // The order of the attributes matters: the ids and the title have to stand before
            // "pic=", where clipharvest stops reading. The marker %1 occurs twice, so the video id
            // also names the thumbnail.
            l << QStringLiteral(
                     "<li><a class=\"playlist\" vid=\"%1\" uid=\"%2\" author=\"新浪网友\" href=\"%3\" title=\"%4\" "
                     "pic=\"%5pic/%1.jpg\"></a>")
                     .arg(videoId(e), kOwner, play, e.title, ctx.base)
              << QStringLiteral(
                     "<input type=\"checkbox\" name=\"ckvalue\" value=\"%1\"><a href=\"%2\" target=\"_blank\" "
                     "title=\"%3\">%3</a></li>")
                     .arg(value(e), play, e.title);
            if (!pad.isEmpty())
                l << pad;
        }
        l << QStringLiteral("</ul></form>");
        QString pager = QStringLiteral("<div class=\"pager\">");
        // The first page gets no link back and the last none forward; an album of one page has an
        // empty pager. With 20 videos, page 1 links to page 2 and page 2 back to page 1.
        if (n > 1)
            pager += QStringLiteral("<a href=\"%1\">上一页</a>").arg(pageAddress(n - 1));
        if (n < ctx.pageCount())
            pager += QStringLiteral("<a href=\"%1\">下一页</a>").arg(pageAddress(n + 1));
        l << pager + QStringLiteral("</div>") << QStringLiteral("</body>") << QStringLiteral("</html>");
        return crlfLines(l);
    }

    void addPages(RouteTable &routes) const
    {
        // The first listing is served under two addresses, the typed one and the numbered one of
        // page 1, because clipharvest asks for both.
        routes.add(typedAddress(), htmlPage(page(1), true));
        for (int n = 1; n <= ctx.pageCount(); ++n)
            routes.add(pageAddress(n), htmlPage(page(n), true));
    }
};

// One run over the numbered pages in order. The typed address is not among the fetches, and Edit1
// is expected to end on the address of the last page.
QList<ExpectedRun> flvExpected(const SiteContext &c)
{
    const Sina s{c};
    ExpectedRun r{c.key, QStringLiteral("开   始   分   析"), {}, {}, QString::number(c.pageCount()), {}, {}, {}};
    QStringList titles, lines;
    for (int n = 1; n <= c.pageCount(); ++n) {
        r.fetches << s.pageAddress(n);
        for (const Episode &e : c.page(n)) {
            // Titles and lines are appended together, so the two memos have the same length and
            // order.
            titles << e.title;
            lines << e.title + QLatin1Char('$') + s.collected(e);
        }
    }
    r.boxes << lineBox(QStringLiteral("Memo1"), titles) << lineBox(QStringLiteral("Memo2"), lines)
            << lineBox(QStringLiteral("Edit1"), {s.pageAddress(c.pageCount())});
    return {r};
}

// Describes two runs, forward and reverse. Both fetch the typed page first and then the numbered
// pages from 1, so the first listing is read twice.
QList<ExpectedRun> clipExpected(const SiteContext &c)
{
    const Sina s{c};
    // Rounds up to whole pages: 16 videos give 31 / 16 = 1, and 17 give 32 / 16 = 2. The 16 must
    // match the page size in sinaGenerators().
    const int pages = (int(c.episodes.size()) + 15) / 16;  // the collector's own arithmetic
    QStringList fetches{s.typedAddress()};
    QStringList lines, ids;
    for (int n = 1; n <= pages; ++n) {
        fetches << s.pageAddress(n);
        for (const Episode &e : c.page(n)) {
            lines << e.title + QLatin1Char('$') + s.collected(e);
            ids << s.collected(e);
        }
    }
    QList<ExpectedRun> runs;
    for (const QString &command : {QStringLiteral("正序"), QStringLiteral("反序")}) {
        // Only the order of the text differs between the runs. The pages are fetched in the same
        // order, and the reversal runs over the whole album rather than page by page.
        const bool reverse = command == QStringLiteral("反序");
        // Text12 is derived from this text after the ordering, so it runs in the same direction as
        // Text10.
        const QString text10 = crlfLines(reverse ? QStringList(ids.crbegin(), ids.crend()) : ids);
        ExpectedRun r{c.key, command, {}, {}, {}, {}, fetches, {}};
        r.boxes << textBox(QStringLiteral("Text9"),
                           crlfLines(reverse ? QStringList(lines.crbegin(), lines.crend()) : lines))
                << textBox(QStringLiteral("Text10"), text10) << textBox(QStringLiteral("Text12"), dropLast(text10));
        runs.append(r);
    }
    return runs;
}

}  // namespace

// Both programs get the same pages; the start box and the expected results differ.
QList<SiteGenerator> sinaGenerators()
{
    const QString album = QStringLiteral("士兵突击");
    return {
        {{Program::Flvpicker, QStringLiteral("sina")},
         album,
         16,
         false,
         [](const SiteContext &c, RouteTable &r) { Sina{c}.addPages(r); },
         [](const SiteContext &c) {
             // The two empty fields are the settings group and key. writeSettings() likewise has
             // no sina entry for flvpicker, whereas clipharvest has "sites/sina".
             return SiteSample{c.key,
                               QStringLiteral("新浪网"),
                               {},
                               {},
                               c.base,
                               Sina{c}.typedAddress(),
                               QStringLiteral("Edit1"),
                               c.pageCount()};
         },
         flvExpected},
        {{Program::Clipharvest, QStringLiteral("sina")},
         album,
         16,
         false,
         [](const SiteContext &c, RouteTable &r) { Sina{c}.addPages(r); },
         [](const SiteContext &c) {
             return SiteSample{c.key,  QStringLiteral("新浪博客"), QStringLiteral("sites"), QStringLiteral("sina"),
                               c.base, Sina{c}.typedAddress(),     QStringLiteral("Text8"), 0};
         },
         clipExpected},
    };
}

}  // namespace samplesites::gen
