// 偶偶网 (flvpicker only): album pages addressed by "/n.html" and one page per video,
// in UTF-8. The title comes from the video's own page, so a removed video adds its
// failure line without a title.
#include "sitegen.h"

namespace samplesites::gen {

namespace {

// Both the pages served and the run expected take their addresses and ids from here, so a change
// to one of these builders moves both sides together. It holds the context by reference and must
// not outlive it; the callers build one for the length of a call.
struct Oouu {
    const SiteContext &ctx;

    QString typedAddress() const { return ctx.base + QStringLiteral("album/55.html"); }
    QString pageAddress(int n) const
    {
        return ctx.base + QStringLiteral("album/55/") + QString::number(n) + QStringLiteral(".html");
    }
    // Episode 3 gives "5510003". The episode page puts this id in its flashvars and the expected
    // Memo2 line ends with it.
    QString videoId(const Episode &e) const { return QString::number(5510000 + e.number); }
    QString episodeAddress(const Episode &e) const
    {
        return ctx.base + QStringLiteral("play/55_") + QString::number(e.number) + QStringLiteral(".html");
    }
    // Takes the title up to its first space: "射雕英雄传 第01集" gives "射雕英雄传", so an album name with a
    // space in it would be cut short. first() needs an episode, which makeContext ensures by
    // raising the count to at least 1.
    QString albumName() const { return ctx.episodes.first().title.section(QLatin1Char(' '), 0, 0); }

    QString listPage(int n) const
    {
        QStringList l;
        l << QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1 - 偶偶网</title></head><body>")
                 .arg(albumName())
          << QStringLiteral("<h2>%1</h2><ul class=\"list\">").arg(albumName());
        const QString pad = ctx.padding(false);
        for (const Episode &e : ctx.page(n)) {
            l << QStringLiteral("<li class=\"spename\"><a href=\"%1\" target=\"_blank\">%2</a></li>")
                     .arg(episodeAddress(e), e.title);
            if (!pad.isEmpty())
                l << pad;
        }
        l << QStringLiteral("</ul>");
        // With 45 episodes at 20 a page, pages 1 and 2 carry the link and page 3 ends the chain.
        if (n < ctx.pageCount())
            l << QStringLiteral("<div class=\"pager\"><a href=\"%1\">下一页</a></div>").arg(pageAddress(n + 1));
        l << QStringLiteral("</body></html>");
        return crlfLines(l);
    }

    QString episodePage(const Episode &e) const
    {
        QStringList l;
        l << QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1 - 偶偶网</title></head><body>").arg(e.title)
          << QStringLiteral("<h1>%1</h1>").arg(e.title)
          << QStringLiteral("<script type=\"text/javascript\">var so = new SWFObject(\"/player/oouu.swf\", \"player\", "
                            "\"480\", \"400\");")
          << QStringLiteral("so.addParam(\"flashvars\",\"id=%1\");").arg(videoId(e))
          << QStringLiteral("so.write(\"flashcontent\");</script></body></html>");
        return crlfLines(l);
    }
};

QList<ExpectedRun> expected(const SiteContext &c)
{
    const Oouu s{c};
    ExpectedRun r{c.key, QStringLiteral("开   始   分   析"), {}, {}, QString::number(c.pageCount()), {}, {}, {}};
    QStringList titles, lines;
    // Fetches go depth first: a list page, then its episodes, then the next list page. A removed
    // episode is still fetched, so it stands in both address lists. With 45 episodes and the
    // default removals 3 and 30, Memo1 gets 43 titles and Memo2 45 lines.
    for (int n = 1; n <= c.pageCount(); ++n) {
        r.fetches << s.pageAddress(n);
        for (const Episode &e : c.page(n)) {
            r.fetches << s.episodeAddress(e);
            if (e.removed) {
                r.removedFetches << s.episodeAddress(e);
                lines << QString::fromUtf16(failure::kDeleted);
            } else {
                titles << e.title;
                lines << e.title + QLatin1Char('$') + s.videoId(e);
            }
        }
    }
    // Edit1 is expected to end on the last list page's address, not on the one typed at the start.
    r.boxes << lineBox(QStringLiteral("Memo1"), titles) << lineBox(QStringLiteral("Memo2"), lines)
            << lineBox(QStringLiteral("Edit1"), {s.pageAddress(c.pageCount())});
    return {r};
}

}  // namespace

QList<SiteGenerator> oouuGenerators()
{
    return {
        {{Program::Flvpicker, QStringLiteral("oouu")},
         QStringLiteral("射雕英雄传"),
         20,
         true,
         [](const SiteContext &c, RouteTable &r) {
             const Oouu s{c};
             for (int n = 1; n <= c.pageCount(); ++n)
                 r.add(s.pageAddress(n), htmlPage(s.listPage(n), false));
             // Removed episodes get a route too, so a lookup finds a page with status 404 instead
             // of nothing.
             for (const Episode &e : c.episodes)
                 r.add(s.episodeAddress(e), e.removed ? removedPage() : htmlPage(s.episodePage(e), false));
         },
         [](const SiteContext &c) {
             return SiteSample{c.key,
                               QStringLiteral("偶偶网"),
                               {},
                               {},
                               c.base,
                               Oouu{c}.typedAddress(),
                               QStringLiteral("Edit1"),
                               c.pageCount()};
         },
         expected},
    };
}

}  // namespace samplesites::gen
