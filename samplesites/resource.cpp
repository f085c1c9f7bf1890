// A movie-site resource station's API, as today's stations serve it to the sites that
// copy from them (…/api.php/provide/vod/): ?ac=list&pg=N lists titles and ids a page
// at a time, ?ac=detail&ids=ID gives one title with its whole play list in one string
// (episodes split by "#", name and address by "$", sources by "$$$"). Beside it, the
// pages the rule sites' tests need that no built-in collector reads: a Big5 listing
// with HTML entities, a page whose next link is itself, and a listing that never ends.
#include "sitegen.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringEncoder>

namespace samplesites {

namespace resource {

namespace {

// The five titles of vods() make three list pages, the last with one title.
constexpr int kPerPage = 2;

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

Page jsonPage(const QJsonObject &o)
{
    return {200, "application/json; charset=utf-8", json(o)};
}

// The limit goes out as a string while the page, page count and total are numbers, so a reader has
// to cope with both kinds.
QJsonObject answer(int page, int pageCount, int total, const QJsonArray &list)
{
    return {{QStringLiteral("code"), 1},
            {QStringLiteral("msg"), QStringLiteral("数据列表")},
            {QStringLiteral("page"), page},
            {QStringLiteral("pagecount"), pageCount},
            {QStringLiteral("limit"), QString::number(kPerPage)},
            {QStringLiteral("total"), total},
            {QStringLiteral("list"), list}};
}

// Qt knows Big5 only where its build or the platform supplies the codec, hence the test; without
// it the text goes out as UTF-8 bytes.
QByteArray big5(const QString &text)
{
    QStringEncoder e("Big5");
    return e.isValid() ? QByteArray(e(text)) : text.toUtf8();
}

}  // namespace

QString apiAddress(const QString &serverBase)
{
    return serverBase + QStringLiteral("resource/api.php/provide/vod/");
}

// The one source of the station's data: the API answers and the expected lines are both built from
// it, so they change together. In each title the source names and the episode lists run in
// parallel, the first name belonging to the first list.
QList<Vod> vods(const QString &serverBase)
{
    const QString play = serverBase + QStringLiteral("resource/play/");
    // The number is padded to two digits in the episode name but not in the address: episode 1 of
    // title 101 is "第01集" at "101/lzm3u8/1/index.m3u8".
    auto episodes = [&](int id, const QString &source, int count) {
        QList<std::pair<QString, QString>> out;
        for (int n = 1; n <= count; ++n)
            out.append({QStringLiteral("第%1集").arg(n, 2, 10, QLatin1Char('0')),
                        play + QStringLiteral("%1/%2/%3/index.m3u8").arg(id).arg(source).arg(n)});
        return out;
    };
    return {
        {101,
         QStringLiteral("仙剑奇侠传"),
         {QStringLiteral("lzm3u8"), QStringLiteral("ffm3u8")},
         {episodes(101, QStringLiteral("lzm3u8"), 3), episodes(101, QStringLiteral("ffm3u8"), 2)}},
        {102, QStringLiteral("武林外传"), {QStringLiteral("lzm3u8")}, {episodes(102, QStringLiteral("lzm3u8"), 4)}},
        {103, QStringLiteral("天龙八部"), {QStringLiteral("ffm3u8")}, {episodes(103, QStringLiteral("ffm3u8"), 1)}},
        {104,
         QStringLiteral("大宋提刑官"),
         {QStringLiteral("lzm3u8"), QStringLiteral("ffm3u8")},
         {episodes(104, QStringLiteral("lzm3u8"), 2), episodes(104, QStringLiteral("ffm3u8"), 2)}},
        {105, QStringLiteral("射雕英雄传"), {QStringLiteral("lzm3u8")}, {episodes(105, QStringLiteral("lzm3u8"), 2)}},
    };
}

// Needs no paging, because addRoutes cuts its list pages from the same list in the same order. The
// first line is "仙剑奇侠传$101".
QString listLines(const QString &serverBase)
{
    QString out;
    for (const Vod &v : vods(serverBase))
        out += v.name + u'$' + QString::number(v.id) + QStringLiteral("\r\n");
    return out;
}

// Sources follow one another without a separator: title 101 gives three lines for its first source
// and then two for the second. An unknown id gives an empty text.
QString detailLines(const QString &serverBase, int id)
{
    QString out;
    for (const Vod &v : vods(serverBase)) {
        if (v.id != id)
            continue;
        for (const auto &source : v.sources)
            for (const auto &[title, address] : source)
                out += title + u'$' + address + QStringLiteral("\r\n");
    }
    return out;
}

QString big5Address(const QString &serverBase, int page)
{
    return serverBase + QStringLiteral("resource/tw/list-%1.html").arg(page);
}

// Covers both pages of the listing, episodes 1 and 2 from the first and 3 from the second. The
// page's "play/1.html" becomes "resource/tw/play/1.html" under the server base, since links
// resolve against the page's own folder. A change to big5Page in addRoutes has to be repeated
// here.
QString big5Lines(const QString &serverBase)
{
    QString out;
    for (int n = 1; n <= 3; ++n)
        out += QStringLiteral("天龍八部 & 射鵰 第%1集$").arg(n) + serverBase
            + QStringLiteral("resource/tw/play/%1.html\r\n").arg(n);
    return out;
}

QString selfLinkAddress(const QString &serverBase)
{
    return serverBase + QStringLiteral("resource/loops/self.html");
}

QString endlessAddress(const QString &serverBase, int page)
{
    return serverBase + QStringLiteral("resource/loops/endless-%1.html").arg(page);
}

void addRoutes(const QString &serverBase, RouteTable &routes)
{
    const QString api = apiAddress(serverBase);
    const QList<Vod> all = vods(serverBase);
    // Rounds up: 5 titles at 2 a page give (5 + 1) / 2 = 3 pages.
    const int pageCount = int((all.size() + kPerPage - 1) / kPerPage);
    // One page past the last gives an empty list, as the stations answer it.
    for (int pg = 1; pg <= pageCount + 1; ++pg) {
        QJsonArray list;
        // Page 3 runs from index 4 up to 5 and holds one title. Page 4 would start at index 6,
        // already past the limit of 5, so its list stays empty.
        for (qsizetype i = (pg - 1) * kPerPage; i < qMin<qsizetype>(all.size(), pg * kPerPage); ++i)
            list.append(QJsonObject{{QStringLiteral("vod_id"), all[i].id},
                                    {QStringLiteral("vod_name"), all[i].name},
                                    {QStringLiteral("type_name"), QStringLiteral("国产剧")},
                                    {QStringLiteral("vod_remarks"), QStringLiteral("完结")}});
        // The query is part of the lookup key, so a request must give the parameters in this order
        // and spelling to match.
        routes.add(api + QStringLiteral("?ac=list&pg=%1").arg(pg),
                   jsonPage(answer(pg, pageCount, int(all.size()), list)));
    }
    for (const Vod &v : all) {
        QStringList from, urls;
        for (qsizetype s = 0; s < v.sources.size(); ++s) {
            // value() gives an empty name if a source has none, which keeps the names and the play
            // lists equal in number after the join.
            from << v.from.value(s);
            QStringList parts;
            for (const auto &[title, address] : v.sources[s])
                parts << title + u'$' + address;
            urls << parts.join(u'#');
        }
        const QJsonObject item{{QStringLiteral("vod_id"), v.id},
                               {QStringLiteral("vod_name"), v.name},
                               {QStringLiteral("vod_play_from"), from.join(QStringLiteral("$$$"))},
                               {QStringLiteral("vod_play_url"), urls.join(QStringLiteral("$$$"))}};
        routes.add(api + QStringLiteral("?ac=detail&ids=%1").arg(v.id), jsonPage(answer(1, 1, 1, QJsonArray{item})));
    }

    // Big5, with entities in the titles and links relative to the page, two pages and a
    // "下一頁" link on the first.
    const auto big5Page = [&](int page, const QList<int> &episodes, const QString &next) {
        QStringList l;
        l << QStringLiteral("<html><head><meta charset=\"big5\"><title>天龍八部</title></head><body><ul>");
        // The href stays relative and the ampersand stays an entity, so a reader must resolve the
        // one and decode the other to arrive at big5Lines().
        for (int n : episodes)
            l << QStringLiteral("<li><a href=\"play/%1.html\">天龍八部 &amp; 射鵰 第%1集</a></li>").arg(n);
        l << QStringLiteral("</ul>");
        if (!next.isEmpty())
            l << QStringLiteral("<a class=\"next\" href=\"%1\">下一頁</a>").arg(next);
        l << QStringLiteral("</body></html>");
        // The page is put together by hand because htmlPage offers just UTF-8 and the GBK
        // encoding.
        routes.add(big5Address(serverBase, page), {200, "text/html; charset=big5", big5(gen::crlfLines(l))});
    };
    big5Page(1, {1, 2}, QStringLiteral("list-2.html"));
    big5Page(2, {3}, QString());

    // A next link to the page itself, and pages that every number answers with one entry.
    const QString loopEntry = QStringLiteral("<li><a href=\"play/1.html\">第01集</a></li>");
    // "self.html" resolves to this page's own address, so a reader that follows next links must
    // notice the repeat to stop.
    routes.add(
        selfLinkAddress(serverBase),
        gen::htmlPage(gen::crlfLines({QStringLiteral("<html><body><ul>") + loopEntry + QStringLiteral("</ul>"),
                                      QStringLiteral("<a class=\"next\" href=\"self.html\">下一页</a></body></html>")}),
                      false));
    const QString endless = endlessAddress(serverBase, 1);
    routes.add(endless,
               gen::htmlPage(gen::crlfLines({QStringLiteral("<html><body><ul>") + loopEntry
                                             + QStringLiteral("</ul></body></html>")}),
                             false));
    // The alias works on targets, so the folder is cut from the target, here "/resource/loops/",
    // not from the full address. Dots are escaped because the folder becomes part of a regular
    // expression. A request for endless-7.html then gets the page stored for endless-1.html.
    QString folder = QString::fromUtf8(routes.targetOf(endless));
    folder = folder.left(folder.lastIndexOf(u'/') + 1).replace(u'.', QStringLiteral("\\."));
    routes.addAlias(folder + QStringLiteral("endless-[0-9]+\\.html"), QString::fromUtf8(routes.targetOf(endless)));
}

}  // namespace resource

}  // namespace samplesites
