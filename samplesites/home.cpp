// The movie site that reelgather's about tab links to, and the two movie-information
// sites that clipharvest's note box names: plain pages, so that a click on the link
// opens something of ours.
#include "sitegen.h"

namespace samplesites::gen {

namespace {

QString simplePage(const QString &title, const QString &text)
{
    return crlfLines({QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1</title></head>").arg(title),
                      QStringLiteral("<body><h1>%1</h1><p>%2</p></body></html>").arg(title, text)});
}

// The setting holds the address without its closing "/": the about tab adds one.
QString homeAddress(const SiteContext &c)
{
    return c.base.chopped(1);
}

}  // namespace

QString noteAddress(const QString &serverBase, int n)
{
    return serverBase + QStringLiteral("clipharvest/info%1/").arg(n);
}

QList<SiteGenerator> homeGenerators()
{
    return {
        {{Program::Reelgather, QStringLiteral("home")},
         QStringLiteral("Kesto电影网"),
         1,
         false,
         [](const SiteContext &c, RouteTable &r) {
             const Page home
                 = htmlPage(simplePage(QStringLiteral("Kesto电影网"), QStringLiteral("样例电影站的首页。")), false);
             r.add(c.base, home);
             r.add(homeAddress(c), home);
             r.add(c.base + QLatin1Char('/'), home);
             for (int n = 1; n <= 2; ++n)
                 r.add(noteAddress(c.serverBase, n),
                       htmlPage(simplePage(QStringLiteral("电影资料站 %1").arg(n), QStringLiteral("样例电影资料。")),
                                false));
         },
         [](const SiteContext &c) {
             return SiteSample{c.key,
                               QStringLiteral("Kesto电影网"),
                               QStringLiteral("about"),
                               QStringLiteral("home"),
                               homeAddress(c),
                               c.base,
                               QStringLiteral("Label7"),
                               0};
         },
         [](const SiteContext &) { return QList<ExpectedRun>(); }},
    };
}

}  // namespace samplesites::gen
