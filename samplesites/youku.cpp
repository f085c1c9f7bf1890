// Youku: play-list pages of 40 videos (UTF-8), one page per video, and the play list's
// feed. One page layout serves all three programs: flvpicker cuts the <h3> links and
// the sort key of the pager, clipharvest the "plists" thumbnails and the count line,
// reelgather the <h3> lines and the pager's next-page link.
#include "sitegen.h"

namespace samplesites::gen {

namespace {

// Generates a play list's pages, video pages and feed, and the runs three programs should produce
// from them. The factories below choose a list id and sort key for each program; addPages() then
// serves the pages, and the expected functions rebuild the same addresses and ids to state fetches
// and box contents. Since both sides use the same methods, a change to an address or id moves them
// together, whereas a change to the markup does not touch the expectations. The context is held by
// reference and must outlive the struct.
struct Youku {
    const SiteContext &ctx;
    QString listId;
    QString sortKey;  // the page addresses' "orderby_" figure

    QString typedAddress() const
    {
        return ctx.base + QStringLiteral("playlist_show/id_") + listId + QStringLiteral(".html");
    }
    // Unlike the typed address, this form names the sort key and page, for example
    // "id_750026_orderby_2_page_1.html".
    QString pageAddress(int n) const
    {
        return ctx.base + QStringLiteral("playlist_show/id_") + listId + QStringLiteral("_orderby_") + sortKey
            + QStringLiteral("_page_") + QString::number(n) + QStringLiteral(".html");
    }
    QString feedAddress() const { return ctx.base + QStringLiteral("playlist/rss/id/") + listId; }
    QString videoId(const Episode &e) const
    {
        // The list id times 10000 leaves four digits for the episode number. The product needs 64
        // bits: list 750026, episode 1 gives 7500260001, beyond a 32-bit integer.
        const QByteArray seed = QByteArray::number(listId.toLongLong() * 10000 + e.number);
        // The decimal text is encoded, not the binary number, so 7500260001 becomes
        // "XNzUwMDI2MDAwMQ". Leaving off the "=" padding keeps the id plain within addresses and
        // scripts.
        return QLatin1Char('X') + QString::fromLatin1(seed.toBase64(QByteArray::OmitTrailingEquals));
    }
    QString episodeAddress(const Episode &e) const
    {
        return ctx.base + QStringLiteral("v_show/id_") + videoId(e) + QStringLiteral(".html");
    }
    QString playerAddress(const Episode &e) const
    {
        return ctx.base + QStringLiteral("player.php/sid/") + videoId(e) + QStringLiteral("/v.swf");
    }

    // Needs at least one episode, as it takes the first title up to its space.
    QString albumName() const { return ctx.episodes.first().title.section(QLatin1Char(' '), 0, 0); }

    QString listPage(int n) const
    {
        const int pages = ctx.pageCount();
        QStringList l;
        // The stated video count is that of the whole album on every page, not the number of
        // entries shown. clipExpected() derives its page count from the same total.
        l << QStringLiteral("<html>")
          << QStringLiteral("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />"
                            "<title>%1 - 专辑 - 优酷视频</title></head>")
                 .arg(albumName())
          << QStringLiteral("<body>")
          << QStringLiteral("<div class=\"playlist_info\"><h1>%1</h1><ul><li class=\"video\">视频：%2</li>"
                            "<li class=\"play\">播放：%3</li></ul></div>")
                 .arg(albumName())
                 .arg(ctx.episodes.size())
                 .arg(ctx.episodes.size() * 5231)
          << QStringLiteral("<div class=\"items\">");
        const QString pad = ctx.padding(false);
        for (const Episode &e : ctx.page(n)) {
            const QString ep = episodeAddress(e);
            // Each video is linked twice with the same address and title, once around the
            // thumbnail and once in the heading, because the programs read different links.
            // Changing one without the other would make their listings disagree.
            l << QStringLiteral(
                     "<div class=\"plists\"><a href=\"%1\" target=\"_blank\" title=\"%2\"><img src=\"%3thumb/%4.jpg\" "
                     "alt=\"%2\" width=\"120\" height=\"90\" /></a></div>")
                     .arg(ep, e.title, ctx.base, videoId(e))
              << QStringLiteral("<h3><a rel=\"priv\" href=\"%1\" target=\"_blank\" title=\"%2\">%2</a></h3>")
                     .arg(ep, e.title)
              << QStringLiteral(
                     "<ul class=\"info\"><li class=\"length\">时长：24:%1</li><li class=\"plays\">播放：%2</li></ul>")
                     .arg(e.number % 60, 2, 10, QLatin1Char('0'))
                     .arg(e.number * 37 + 100);
            if (!pad.isEmpty())
                l << pad;
        }
        l << QStringLiteral("</div>");
        QString pager = QStringLiteral("<div class=\"pager\">");
        // The first page has no previous link and the last has no next link, so following next
        // links comes to an end.
        if (n > 1)
            pager += QStringLiteral("<a href=\"%1\">上一页</a>").arg(pageAddress(n - 1));
        // The current page is shown without an address, so it can't be mistaken for a link to
        // follow.
        pager += QStringLiteral("<a class=\"hover\">%1</a>").arg(n);
        if (n < pages)
            pager += QStringLiteral("<a href=\"%1\">下一页</a>").arg(pageAddress(n + 1));
        // This link is present even on a one-page album, so the sort key can be read from any list
        // page. The typed address does not contain it.
        pager += QStringLiteral("<a href=\"%1\">按最新发布排序</a></div>").arg(pageAddress(1));
        l << pager << QStringLiteral("</body>") << QStringLiteral("</html>");
        return crlfLines(l);
    }

    QString episodePage(const Episode &e) const
    {
        // The id appears in the videoId variable, in the player address and in the VideoIDS line.
        // All three must come from the same value, whichever one a program cuts out.
        const QString id = videoId(e);
        QStringList l;
        l << QStringLiteral("<html>")
          << QStringLiteral("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />"
                            "<title>%1 - 视频 - 优酷视频</title>")
                 .arg(e.title)
          << QStringLiteral("<script type=\"text/javascript\">") << QStringLiteral("var videoId=\"%1\";").arg(id)
          << QStringLiteral("</script>") << QStringLiteral("</head>") << QStringLiteral("<body>")
          << QStringLiteral("<h1 class=\"title\">%1</h1>").arg(e.title)
          << QStringLiteral("<div id=\"player\"><script type=\"text/javascript\">")
          << QStringLiteral("var fo = new SWFObject(\"%1\", \"movie_player\", \"450\", \"372\", 9, \"#000000\");")
                 .arg(playerAddress(e))
          << QStringLiteral("fo.addVariable(\"VideoIDS\",\"%1\");").arg(id)
          << QStringLiteral("fo.addVariable(\"isAutoPlay\",\"true\");") << QStringLiteral("fo.write(\"player\");")
          << QStringLiteral("</script></div>") << QStringLiteral("</body>") << QStringLiteral("</html>");
        return crlfLines(l);
    }

    // The feed holds six channel nodes before the items, and two titles (the
    // channel's and its image's) before the first item title.
    QString feed() const
    {
        QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<rss version=\"2.0\"><channel>");
        // Order and number of these nodes matter to a reader that counts its way to the first
        // item; adding one here would shift every item after it.
        x += QStringLiteral("<title>%1</title><link>%2</link><description>优酷专辑：%1</description>"
                            "<image><title>%1</title><url>%3thumb/list_%4.jpg</url><link>%2</link></image>"
                            "<language>zh-cn</language><generator>youku</generator>")
                 .arg(albumName().toHtmlEscaped(), typedAddress(), ctx.base, listId);
        // Removed episodes stay in the feed. The enclosure carries the player address, which the
        // quick listing expects, while the link carries the page address.
        for (const Episode &e : ctx.episodes)
            x += QStringLiteral("<item><title>%1</title><link>%2</link><enclosure length=\"0\" url=\"%3\" "
                                "type=\"application/x-shockwave-flash\" /><pubDate>Mon, 05 May 2008 12:00:00 "
                                "+0800</pubDate></item>")
                     .arg(e.title.toHtmlEscaped(), episodeAddress(e), playerAddress(e));
        x += QStringLiteral("</channel></rss>\r\n");
        return x;
    }

    void addPages(RouteTable &routes) const
    {
        // The typed address serves the same content as page 1, so a program can start from either.
        routes.add(typedAddress(), htmlPage(listPage(1), false));
        for (int n = 1; n <= ctx.pageCount(); ++n)
            routes.add(pageAddress(n), htmlPage(listPage(n), false));
        // A removed episode keeps its address and its place in the lists; only its page is swapped
        // for the removed page.
        for (const Episode &e : ctx.episodes)
            routes.add(episodeAddress(e), e.removed ? removedPage() : htmlPage(episodePage(e), false));
    }

    // Starts with the numbered address of page 1, not the typed address.
    QStringList allPages() const
    {
        QStringList out;
        for (int n = 1; n <= ctx.pageCount(); ++n)
            out << pageAddress(n);
        return out;
    }
    QStringList allEpisodeAddresses() const
    {
        QStringList out;
        for (const Episode &e : ctx.episodes)
            out << episodeAddress(e);
        return out;
    }
    // Kept in album order, the order in which the expected runs fetch the episodes.
    QStringList removedAddresses() const
    {
        QStringList out;
        for (const Episode &e : ctx.episodes)
            if (e.removed)
                out << episodeAddress(e);
        return out;
    }
};

// Uses the same list as reelYouku() but another sort key, so their video ids agree while their
// list page addresses differ.
Youku flvYouku(const SiteContext &c)
{
    return {c, QStringLiteral("750026"), QStringLiteral("2")};
}
Youku clipYouku(const SiteContext &c)
{
    return {c, QStringLiteral("903339"), QStringLiteral("9")};
}
Youku reelYouku(const SiteContext &c)
{
    return {c, QStringLiteral("750026"), QStringLiteral("9")};
}

QList<ExpectedRun> flvExpected(const SiteContext &c)
{
    const Youku y = flvYouku(c);
    ExpectedRun r{c.key, QStringLiteral("开   始   分   析"), {}, {}, QString::number(c.pageCount()), {}, {}, {}};
    QStringList titles, lines;
    // The typed address comes first and page 1 is then fetched again under its numbered address.
    // Each page's videos follow directly after it.
    r.fetches << y.typedAddress();
    for (int n = 1; n <= c.pageCount(); ++n) {
        r.fetches << y.pageAddress(n);
        for (const Episode &e : c.page(n)) {
            titles << e.title;
            r.fetches << y.episodeAddress(e);
            // The id is cut from the player set-up text with its quotes.
            lines << (e.removed ? QString::fromUtf16(failure::kDeletedOrError)
                                : e.title + QStringLiteral("$\"") + y.videoId(e) + QLatin1Char('"'));
        }
    }
    r.removedFetches = y.removedAddresses();
    // Edit1 is expected to end on the last page's address rather than the one typed: with two
    // pages, the one ending in "_page_2.html".
    r.boxes << lineBox(QStringLiteral("Memo1"), titles) << lineBox(QStringLiteral("Memo2"), lines)
            << lineBox(QStringLiteral("Edit1"), {y.pageAddress(c.pageCount())});
    return {r};
}

QList<ExpectedRun> clipExpected(const SiteContext &c)
{
    const Youku y = clipYouku(c);
    const QString count = QStringLiteral("共抓取到%1个视频").arg(c.episodes.size());
    // The collector works out its page count from the stated count, 40 a page.
    const int pages = (int(c.episodes.size()) + 39) / 40;
    QStringList listLines, listFetches;
    // Page 1 is listed here and again in the loop, so a two-page album expects pages 1, 1 and 2.
    listFetches << y.pageAddress(1);
    for (int n = 1; n <= pages; ++n) {
        listFetches << y.pageAddress(n);
        for (const Episode &e : c.page(n))
            listLines << e.title + QLatin1Char('$') + y.episodeAddress(e);
    }
    // Reverses the whole listing at once, so the last video of the last page comes first;
    // reversing page by page would give another order.
    QStringList reversed(listLines.crbegin(), listLines.crend());

    QList<ExpectedRun> runs;
    // Returns a reference into the list, which a later append may invalidate. Each caller
    // therefore fills in its run before the next one is added, and the blocks below keep the
    // references from living longer.
    auto run = [&](const QString &command, const QString &option, const QString &after) -> ExpectedRun & {
        runs.append(ExpectedRun{c.key, command, option, after, {}, {}, {}, {}});
        return runs.last();
    };
    {
        ExpectedRun &r = run(QStringLiteral("正序"), {}, {});
        r.fetches = listFetches;
        r.boxes << textBox(QStringLiteral("Text22"), crlfLines(listLines)) << textBox(QStringLiteral("Text23"), count);
    }
    {
        ExpectedRun &r = run(QStringLiteral("反序"), {}, {});
        r.fetches = listFetches;
        r.boxes << textBox(QStringLiteral("Text22"), crlfLines(reversed)) << textBox(QStringLiteral("Text23"), count);
    }
    {
        // Follows on from a forward listing, so the list pages are not fetched again, only the
        // videos found on them.
        ExpectedRun &r = run(QStringLiteral("生成"), {}, QStringLiteral("正序"));
        QStringList ids;
        for (int n = 1; n <= pages; ++n)
            for (const Episode &e : c.page(n)) {
                r.fetches << y.episodeAddress(e);
                // A removed video leaves a note with its address instead of a quoted id. It still
                // counts in Label18, which shows the number of lines, not of ids found.
                ids << (e.removed ? QString::fromUtf16(failure::kOpenByHand) + y.episodeAddress(e)
                                  : QLatin1Char('"') + y.videoId(e) + QLatin1Char('"'));
            }
        r.removedFetches = y.removedAddresses();
        const QString text24 = crlfLines(ids);
        // Text12 loses only the closing LF and so still ends in CR.
        r.boxes << textBox(QStringLiteral("Text24"), text24) << textBox(QStringLiteral("Text12"), dropLast(text24))
                << textBox(QStringLiteral("Label18"), QStringLiteral("%1个!").arg(ids.size()));
    }
    QStringList feedLines, playerIds;
    // Removed episodes are included as well, because this route reads only the feed and never
    // opens a video page.
    for (const Episode &e : c.episodes) {
        feedLines << e.title + QLatin1Char('$') + y.playerAddress(e);
        playerIds << y.videoId(e);
    }
    for (const QString &option : {QStringLiteral("正"), QStringLiteral("反")}) {
        ExpectedRun &r = run(QStringLiteral("快速"), option, {});
        // One fetch covers the whole album, whichever order is chosen.
        r.fetches << y.feedAddress();
        const QStringList lines
            = option == QStringLiteral("正") ? feedLines : QStringList(feedLines.crbegin(), feedLines.crend());
        r.boxes << textBox(QStringLiteral("Text22"), crlfLines(lines)) << textBox(QStringLiteral("Text23"), count);
    }
    {
        // No fetches are expected, since the ids are already part of the player addresses in the
        // quick listing. Unlike the "生成" run, the ids carry no quotes, and they stand in album
        // order.
        ExpectedRun &r = run(QStringLiteral("快速生成"), {}, QStringLiteral("快速"));
        const QString text24 = crlfLines(playerIds);
        r.boxes << textBox(QStringLiteral("Text24"), text24) << textBox(QStringLiteral("Text12"), dropLast(text24))
                << textBox(QStringLiteral("Label18"), QStringLiteral("%1个!").arg(playerIds.size()));
    }
    return runs;
}

QList<ExpectedRun> reelExpected(const SiteContext &c)
{
    const Youku y = reelYouku(c);
    // All list pages are fetched before the first video, unlike flvExpected(), where pages and
    // videos alternate.
    ExpectedRun r{c.key, QStringLiteral("采集"), {}, {}, {}, {}, y.allPages(), {}};
    QString text2, text3;
    for (const Episode &e : c.episodes) {
        // Titles lose their spaces on the way through the listing line.
        const QString title = withoutSpaces(e.title);
        text2 += title + QLatin1Char('$') + y.episodeAddress(e) + QStringLiteral("\r\n");
        r.fetches << y.episodeAddress(e);
        // Text2 lists the whole album, but removed videos are left out of Text3 without a
        // substitute line, so the two boxes can differ in length.
        if (!e.removed)
            text3 += title + QLatin1Char('$') + y.videoId(e) + QStringLiteral("\r\n");
    }
    r.removedFetches = y.removedAddresses();
    r.boxes << textBox(QStringLiteral("Text2"), text2) << textBox(QStringLiteral("Text3"), text3);
    return {r};
}

}  // namespace

// The page size of 40 given to each entry has to match the 40 used in clipExpected(), or the
// stated count leads to a different number of pages than the site has.
QList<SiteGenerator> youkuGenerators()
{
    const QString album = QStringLiteral("仙剑奇侠传");
    return {
        {{Program::Flvpicker, QStringLiteral("youku")},
         album,
         40,
         true,
         [](const SiteContext &c, RouteTable &r) { flvYouku(c).addPages(r); },
         [](const SiteContext &c) {
             return SiteSample{c.key,
                               QStringLiteral("优酷网"),
                               {},
                               {},
                               c.base,
                               flvYouku(c).typedAddress(),
                               QStringLiteral("Edit1"),
                               c.pageCount()};
         },
         flvExpected},
        {{Program::Clipharvest, QStringLiteral("youku")},
         album,
         40,
         true,
         [](const SiteContext &c, RouteTable &r) {
             // Only this entry also serves the feed, which its quick runs fetch; the other two
             // expect list and video pages alone.
             const Youku y = clipYouku(c);
             y.addPages(r);
             r.add(y.feedAddress(), xmlPage(y.feed()));
         },
         [](const SiteContext &c) {
             return SiteSample{c.key,  QStringLiteral("优酷"),      QStringLiteral("sites"),  QStringLiteral("youku"),
                               c.base, clipYouku(c).typedAddress(), QStringLiteral("Text21"), 0};
         },
         clipExpected},
        {{Program::Reelgather, QStringLiteral("youku")},
         album,
         40,
         true,
         [](const SiteContext &c, RouteTable &r) { reelYouku(c).addPages(r); },
         [](const SiteContext &c) {
             return SiteSample{c.key,  QStringLiteral("优酷"),      QStringLiteral("sites"), QStringLiteral("youku"),
                               c.base, reelYouku(c).typedAddress(), QStringLiteral("Text1"), 0};
         },
         reelExpected},
    };
}

}  // namespace samplesites::gen
