// 六间房 (flvpicker only): play-list pages addressed by "&page=n" and one page per
// video, in UTF-8. The list links are site-relative with a leading "/", which the
// analyzer drops before putting the base address in front.
#include "sitegen.h"

namespace samplesites::gen {

namespace {

// Makes one album's list pages and video pages, together with the fetches and box contents that a
// run over them should give. Routes and expected fetches take their addresses from the same
// methods, so a changed address scheme reaches both at once. The id from evid() ties a video's
// list entry, address, page script and result line together. The struct holds only a reference, so
// the context must outlive it.
struct Sixroom {
    const SiteContext &ctx;

    QString typedAddress() const { return ctx.base + QStringLiteral("playlist.php?plid=2233"); }
    // The typed address already carries a query, so the number is appended to it. Page 1 is
    // numbered too, and only these numbered forms get a route.
    QString pageAddress(int n) const { return typedAddress() + QStringLiteral("&page=") + QString::number(n); }
    // Eight letters and digits, different for every episode.
    QString evid(const Episode &e) const
    {
        static const char digits[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
        quint64 v = quint64(e.number) * 2654435761u + 97531;
        QString out;
        for (int i = 0; i < 8; ++i) {
            // The table has 56 characters; sizeof also counts the closing zero byte, hence the
            // minus one. Episode 1 starts at 2654533292, whose remainder by 56 is 12, giving 'n';
            // the next round starts at 47402380 + 31 and gives 'M'.
            out += QLatin1Char(digits[v % (sizeof digits - 1)]);
            v /= sizeof digits - 1;
            // Repeated division soon uses up the start value, so the episode number is mixed in
            // again to keep the later characters varied.
            v += quint64(e.number) * 31 + i;
        }
        return out;
    }
    QString episodeAddress(const Episode &e) const
    {
        return ctx.base + QStringLiteral("watch/") + evid(e) + QStringLiteral(".html");
    }
    // Takes the title up to its first space; the album must have at least one episode.
    QString albumName() const { return ctx.episodes.first().title.section(QLatin1Char(' '), 0, 0); }

    QString listPage(int n) const
    {
        QStringList l;
        l << QStringLiteral("<html>")
          << QStringLiteral("<head><meta charset=\"utf-8\"><title>%1 - 六间房</title></head>").arg(albumName())
          << QStringLiteral("<body><div class=\"vlist\">");
        const QString pad = ctx.padding(false);
        for (const Episode &e : ctx.page(n)) {
            l << QStringLiteral(
                     "<p class=\"videobar1\"><a href=\"/watch/%1.html\" rel=\"nofollow\" title=\"%2\">%2</a></p>")
                     .arg(evid(e), e.title)
              << QStringLiteral("<p class=\"videobar2\">播放：%1次　评论：%2条　时长：03:%3</p>")
                     .arg(e.number * 113 + 7)
                     .arg(e.number % 17)
                     .arg(e.number % 60, 2, 10, QLatin1Char('0'));
            if (!pad.isEmpty())
                l << pad;
        }
        l << QStringLiteral("</div>");
        // The last page has no next link, so a one-page album has no pager at all.
        if (n < ctx.pageCount())
            l << QStringLiteral("<div class=\"pager\"><a href=\"%1\">下一页</a></div>").arg(pageAddress(n + 1));
        l << QStringLiteral("</body></html>");
        return crlfLines(l);
    }

    QString episodePage(const Episode &e) const
    {
        QStringList l;
        l << QStringLiteral("<html>")
          << QStringLiteral("<head><meta charset=\"utf-8\"><title>%1</title></head>").arg(e.title)
          << QStringLiteral("<body><h1>%1</h1>").arg(e.title)
          << QStringLiteral("<script type=\"text/javascript\">var pageMessage = {};")
          << QStringLiteral("pageMessage.evid = '%1' ;").arg(evid(e)) << QStringLiteral("</script></body></html>");
        return crlfLines(l);
    }
};

QList<ExpectedRun> expected(const SiteContext &c)
{
    const Sixroom s{c};
    ExpectedRun r{c.key, QStringLiteral("开   始   分   析"), {}, {}, QString::number(c.pageCount()), {}, {}, {}};
    QStringList titles, lines;
    for (int n = 1; n <= c.pageCount(); ++n) {
        r.fetches << s.pageAddress(n);
        // Each list page is followed by its own videos before the next page: with 20 a page, page
        // 2 comes after episode 20.
        for (const Episode &e : c.page(n)) {
            titles << e.title;
            r.fetches << s.episodeAddress(e);
            if (e.removed)
                r.removedFetches << s.episodeAddress(e);
            // A removed video still takes a line, so Memo2 stays level with the titles in Memo1.
            lines << (e.removed ? QString::fromUtf16(failure::kDeleted) : e.title + QLatin1Char('$') + s.evid(e));
        }
    }
    r.boxes << lineBox(QStringLiteral("Memo1"), titles) << lineBox(QStringLiteral("Memo2"), lines)
            << lineBox(QStringLiteral("Edit1"), {s.typedAddress()});
    return {r};
}

}  // namespace

QList<SiteGenerator> sixroomGenerators()
{
    return {
        {{Program::Flvpicker, QStringLiteral("sixroom")},
         QStringLiteral("超级女声"),
         20,
         true,
         [](const SiteContext &c, RouteTable &r) {
             // Removed episodes keep their address and list link; only the page behind the address
             // changes.
             const Sixroom s{c};
             for (int n = 1; n <= c.pageCount(); ++n)
                 r.add(s.pageAddress(n), htmlPage(s.listPage(n), false));
             for (const Episode &e : c.episodes)
                 r.add(s.episodeAddress(e), e.removed ? removedPage() : htmlPage(s.episodePage(e), false));
         },
         [](const SiteContext &c) {
             return SiteSample{c.key,  QStringLiteral("六间房"),  QStringLiteral("sites"), QStringLiteral("sixroom"),
                               c.base, Sixroom{c}.typedAddress(), QStringLiteral("Edit1"), c.pageCount()};
         },
         expected},
    };
}

}  // namespace samplesites::gen
