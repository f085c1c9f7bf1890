// 爽TV站 (flvpicker only): one album page holding every episode, and one play page
// per episode, both in GBK. The play pages are reached through the base address and
// "play.asp" with the list's query links.
#include "sitegen.h"

namespace samplesites::gen {

namespace {

// Builds the addresses and page texts from one context, for the routes as well as for the expected
// results, so that the two cannot drift apart. The context is held by reference and must outlive
// this object.
struct Shuangtv {
    const SiteContext &ctx;

    QString typedAddress() const { return ctx.base + QStringLiteral("show.asp?id=88"); }
    QString albumAddress() const { return ctx.base + QStringLiteral("flv/album88.flv"); }
    // The link begins with "?", so one string serves as the href on the album page and as the tail
    // of the play address: episode 3 gives "?id=88&n=3" and then "play.asp?id=88&n=3".
    QString link(const Episode &e) const { return QStringLiteral("?id=88&n=") + QString::number(e.number); }
    QString episodeAddress(const Episode &e) const { return ctx.base + QStringLiteral("play.asp") + link(e); }
    QString videoAddress(const Episode &e) const
    {
        return ctx.base + QStringLiteral("flv/88_") + QString::number(e.number) + QStringLiteral(".flv");
    }
    // The album's name is the first title up to its first space, so a name that itself held a
    // space would be cut short. The album needs at least one episode, as first() must not be
    // called on an empty list.
    QString albumName() const { return ctx.episodes.first().title.section(QLatin1Char(' '), 0, 0); }

    QString albumPage() const
    {
        QStringList l;
        l << QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
                            "<title>爽TV站 %1</title>")
                 .arg(albumName())
          << QStringLiteral("<script type=\"text/javascript\">var url =\"%1\";</script></head>").arg(albumAddress())
          << QStringLiteral("<body><div class=\"album\"><span class=\"red strong\">%1</span>").arg(albumName())
          << QStringLiteral("<ul>");
        // The same padding follows each item, so the page grows with the number of episodes. Empty
        // padding is skipped and leaves no blank lines.
        const QString pad = ctx.padding(true);
        for (const Episode &e : ctx.episodes) {
            // Both values go into one arg() call, so a title that contains "%1" or "%2" is not
            // substituted again.
            l << QStringLiteral("<li><a href=\"%1\">%2</a></li>").arg(link(e), e.title);
            if (!pad.isEmpty())
                l << pad;
        }
        l << QStringLiteral("</ul></div>")
          << QStringLiteral("<div class=\"foot\"><a href=\"%1about.html\">关于我们</a></div></body></html>")
                 .arg(ctx.base);
        return crlfLines(l);
    }

    // The script line has the same form as on the album page, but holds the address of this
    // episode's own video.
    QString episodePage(const Episode &e) const
    {
        QStringList l;
        l << QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
                            "<title>%1</title>")
                 .arg(e.title)
          << QStringLiteral("<script type=\"text/javascript\">var url =\"%1\";</script></head>").arg(videoAddress(e))
          << QStringLiteral("<body><h1>%1</h1><div id=\"player\"></div></body></html>").arg(e.title);
        return crlfLines(l);
    }
};

// Describes a single run: the typed album page first, then the play pages in episode order. Three
// episodes make four fetches, and four lines in each memo because of the album's own line.
QList<ExpectedRun> expected(const SiteContext &c)
{
    const Shuangtv s{c};
    ExpectedRun r{c.key, QStringLiteral("开   始   分   析"), {}, {}, {}, {}, {s.typedAddress()}, {}};
    // The album's own title and address come first in both lists.
    QStringList titles{s.albumName()};
    QStringList lines{s.albumName() + QLatin1Char('$') + s.albumAddress()};
    for (const Episode &e : c.episodes) {
        titles << e.title;
        r.fetches << s.episodeAddress(e);
        // A removed episode is listed among the fetches too, since its page has to be requested
        // before the removal shows.
        if (e.removed)
            r.removedFetches << s.episodeAddress(e);
        // The failure text takes the place of the title and address, so line n of Memo2 still
        // belongs to line n of Memo1.
        lines << (e.removed ? QString::fromUtf16(failure::kDeletedOrError)
                            : e.title + QLatin1Char('$') + s.videoAddress(e));
    }
    r.boxes << lineBox(QStringLiteral("Memo1"), titles) << lineBox(QStringLiteral("Memo2"), lines)
            << lineBox(QStringLiteral("Edit1"), {s.typedAddress()});
    return {r};
}

}  // namespace

QList<SiteGenerator> shuangtvGenerators()
{
    // The page size of a million goes with an album page that lists its episodes without any
    // pager.
    return {
        {{Program::Flvpicker, QStringLiteral("shuangtv")},
         QStringLiteral("天龙八部"),
         1000000,
         true,
         [](const SiteContext &c, RouteTable &r) {
             const Shuangtv s{c};
             // A removed episode keeps its route and its link on the album page, and only the page
             // behind it changes. The .flv addresses appear in the pages as text and get no route
             // here.
             r.add(s.typedAddress(), htmlPage(s.albumPage(), true));
             for (const Episode &e : c.episodes)
                 r.add(s.episodeAddress(e), e.removed ? removedPage() : htmlPage(s.episodePage(e), true));
         },
         [](const SiteContext &c) {
             return SiteSample{c.key,  QStringLiteral("爽TV站"),   QStringLiteral("sites"), QStringLiteral("shuangtv"),
                               c.base, Shuangtv{c}.typedAddress(), QStringLiteral("Edit1"), 0};
         },
         expected},
    };
}

}  // namespace samplesites::gen
