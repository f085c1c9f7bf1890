// Tudou: the play list's RSS feed (UTF-8); no episode page is fetched.
// flvpicker and clipharvest read the same compact feed (each item opens with an empty
// description, the channel holds three nodes before its items); reelgather reads
// the feed as the site writes it out, one element a line with CR LF.
#include "sitegen.h"

namespace samplesites::gen {

namespace {

// Builds a play list's feed in two layouts, along with the results three programs should show
// after reading it. The factory functions below fix the list id for each program, and both the
// route and the expected run start from the same factory, which keeps served and expected ids
// equal. Feeds and results loop over the whole album rather than its pages, and the removed flag
// plays no part. The context is held by reference and must outlive the struct.
struct Tudou {
    const SiteContext &ctx;
    QString listId;

    QString typedAddress() const { return ctx.base + QStringLiteral("playlist/id/") + listId + QLatin1Char('/'); }
    QString feedAddress() const { return ctx.base + QStringLiteral("playlist/rss.do?lid=") + listId; }
    // Derives the id from the list id, so the same episode gets different ids in different lists.
    // For list 1608305, episode 1 is 160830500 + 70000000 + 1 = 230830501. The list id must be all
    // digits, since a failed conversion counts as 0.
    QString itemId(const Episode &e) const { return QString::number(listId.toLongLong() * 100 + 70000000 + e.number); }
    QString itemLink(const Episode &e) const
    {
        return ctx.base + QStringLiteral("programs/view/") + itemId(e) + QLatin1Char('/');
    }
    // Reads the first episode, so the album must not be empty.
    QString albumName() const { return ctx.episodes.first().title.section(QLatin1Char(' '), 0, 0); }
    QString pubDate(const Episode &e) const
    {
        // The remainder by 28 keeps the day within 01 to 28, valid in any month. Episode 65 gives
        // day 10 and minute 05.
        return QStringLiteral("2008-05-%1 20:%2:00")
            .arg(1 + e.number % 28, 2, 10, QLatin1Char('0'))
            .arg(e.number % 60, 2, 10, QLatin1Char('0'));
    }

    QString compactFeed() const
    {
        // The namespace declaration is needed because the items use the "tudou:" prefix; without
        // it the feed is not namespace-valid XML.
        QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                                   "<rss version=\"2.0\" xmlns:tudou=\"http://www.tudou.com/rss/\"><channel>");
        x += QStringLiteral("<title>豆单：%1</title><link>%2</link><description>%1 全集</description>")
                 .arg(albumName(), typedAddress());
        // Titles are escaped for the XML, while the expected results hold the plain title: "A&B"
        // is served as "A&amp;B". Passing all values to a single arg() call keeps a percent sign
        // in a title from being taken for a marker.
        for (const Episode &e : ctx.episodes)
            x += QStringLiteral("<item><description /><title>%1</title><link>%2</link>"
                                "<tudou:info id=\"%3\" pubDate=\"%4\" /></item>")
                     .arg(e.title.toHtmlEscaped(), itemLink(e), itemId(e), pubDate(e));
        x += QStringLiteral("</channel></rss>\r\n");
        return x;
    }

    QString lineFeed() const
    {
        QStringList l;
        l << QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>")
          << QStringLiteral("<rss version=\"2.0\" xmlns:tudou=\"http://www.tudou.com/rss/\">")
          << QStringLiteral("<channel>") << QStringLiteral("  <title>豆单：%1</title>").arg(albumName())
          << QStringLiteral("  <link>%1</link>").arg(typedAddress())
          << QStringLiteral("  <description>%1 全集</description>").arg(albumName());
        // The same values as in the compact feed, but without the empty description, and with each
        // element on its own indented line.
        for (const Episode &e : ctx.episodes)
            l << QStringLiteral("  <item>") << QStringLiteral("    <title>%1</title>").arg(e.title.toHtmlEscaped())
              << QStringLiteral("    <link>%1</link>").arg(itemLink(e))
              << QStringLiteral("    <tudou:info id=\"%1\" pubDate=\"%2\" />").arg(itemId(e), pubDate(e))
              << QStringLiteral("  </item>");
        l << QStringLiteral("</channel>") << QStringLiteral("</rss>");
        return crlfLines(l);
    }

    // Result lines in album order, such as a title followed by "$230830501". The title keeps its
    // space here.
    QStringList episodeLines() const
    {
        QStringList out;
        for (const Episode &e : ctx.episodes)
            out << e.title + QLatin1Char('$') + itemId(e);
        return out;
    }
    // Must keep the same order as episodeLines(), because the two lists are shown side by side in
    // separate boxes.
    QStringList ids() const
    {
        QStringList out;
        for (const Episode &e : ctx.episodes)
            out << itemId(e);
        return out;
    }
};

// Shares its list id with clipTudou(), so these two programs expect the same video ids;
// reelTudou() uses another list.
Tudou flvTudou(const SiteContext &c)
{
    return {c, QStringLiteral("1608305")};
}
Tudou clipTudou(const SiteContext &c)
{
    return {c, QStringLiteral("1608305")};
}
Tudou reelTudou(const SiteContext &c)
{
    return {c, QStringLiteral("2236535")};
}

QList<ExpectedRun> flvExpected(const SiteContext &c)
{
    const Tudou t = flvTudou(c);
    // The feed is the only fetch, and Memo1 is expected to be empty because the titles appear only
    // within the Memo2 lines.
    ExpectedRun r{c.key, QStringLiteral("开   始   分   析"), {}, {}, {}, {}, {t.feedAddress()}, {}};
    r.boxes << lineBox(QStringLiteral("Memo1"), {}) << lineBox(QStringLiteral("Memo2"), t.episodeLines())
            << lineBox(QStringLiteral("Edit1"), {t.typedAddress()});
    return {r};
}

QList<ExpectedRun> clipExpected(const SiteContext &c)
{
    const Tudou t = clipTudou(c);
    QList<ExpectedRun> runs;
    // One run for each order. Both fetch the same feed; only the order of the results differs.
    for (const QString &option : {QStringLiteral("正序"), QStringLiteral("反序")}) {
        QStringList lines = t.episodeLines();
        QStringList ids = t.ids();
        if (option == QStringLiteral("反序")) {
            // Lines and ids are reversed together, so that line k of Text6 still belongs to line k
            // of Text7.
            lines = QStringList(lines.crbegin(), lines.crend());
            ids = QStringList(ids.crbegin(), ids.crend());
        }
        ExpectedRun r{c.key, QStringLiteral("提交分析"), option, {}, {}, {}, {t.feedAddress()}, {}};
        const QString text7 = crlfLines(ids);
        // Dropping the last character takes off only the final LF, so Text12 still ends in CR:
        // "230830501" CR LF becomes "230830501" CR.
        r.boxes << textBox(QStringLiteral("Text6"), crlfLines(lines)) << textBox(QStringLiteral("Text7"), text7)
                << textBox(QStringLiteral("Text12"), dropLast(text7));
        runs.append(r);
    }
    return runs;
}

QList<ExpectedRun> reelExpected(const SiteContext &c)
{
    const Tudou t = reelTudou(c);
    ExpectedRun r{c.key, QStringLiteral("采集"), {}, {}, {}, {}, {t.feedAddress()}, {}};
    QString text8;
    // Built here rather than with episodeLines() because the title loses its space: "家有儿女 第01集"
    // becomes "家有儿女第01集$293653501".
    for (const Episode &e : c.episodes)
        text8 += withoutSpaces(e.title) + QLatin1Char('$') + t.itemId(e) + QStringLiteral("\r\n");
    r.boxes << textBox(QStringLiteral("Text8"), text8);
    return {r};
}

}  // namespace

// The three entries share the album but differ in list id, feed layout and input box. With no
// paging in the feed, the page size is set far above an album's length and the sample's last value
// is 0.
QList<SiteGenerator> tudouGenerators()
{
    const QString album = QStringLiteral("家有儿女");
    return {
        {{Program::Flvpicker, QStringLiteral("tudou")},
         album,
         1000000,
         false,
         [](const SiteContext &c, RouteTable &r) {
             // Only the feed gets a route; the typed address is where the user starts, not
             // something the expected run fetches.
             r.add(flvTudou(c).feedAddress(), xmlPage(flvTudou(c).compactFeed()));
         },
         [](const SiteContext &c) {
             return SiteSample{c.key,  QStringLiteral("土豆网"),   QStringLiteral("sites"), QStringLiteral("tudou"),
                               c.base, flvTudou(c).typedAddress(), QStringLiteral("Edit1"), 0};
         },
         flvExpected},
        {{Program::Clipharvest, QStringLiteral("tudou")},
         album,
         1000000,
         false,
         [](const SiteContext &c, RouteTable &r) {
             r.add(clipTudou(c).feedAddress(), xmlPage(clipTudou(c).compactFeed()));
         },
         [](const SiteContext &c) {
             return SiteSample{c.key,  QStringLiteral("豆单助手"),  QStringLiteral("sites"), QStringLiteral("tudou"),
                               c.base, clipTudou(c).typedAddress(), QStringLiteral("Text5"), 0};
         },
         clipExpected},
        {{Program::Reelgather, QStringLiteral("tudou")},
         album,
         1000000,
         false,
         [](const SiteContext &c, RouteTable &r) {
             // The one entry that serves the line-by-line layout.
             r.add(reelTudou(c).feedAddress(), xmlPage(reelTudou(c).lineFeed()));
         },
         [](const SiteContext &c) {
             return SiteSample{c.key,  QStringLiteral("豆单助手"),  QStringLiteral("sites"), QStringLiteral("tudou"),
                               c.base, reelTudou(c).typedAddress(), QStringLiteral("Text7"), 0};
         },
         reelExpected},
    };
}

}  // namespace samplesites::gen
