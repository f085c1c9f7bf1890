/*
 * Builds web pages in memory for the flvpicker benchmarks, with no network or file access and no
 * state kept between calls, so the same arguments give the same bytes. flvYoukuAlbum derives every
 * address from the server's base, renders the list and episode pages around those addresses, and
 * records the fetches a complete run must make, which the caller checks against what its server
 * saw. bigListPage makes one long list page in a given site's markup, with entries padded to an
 * even size so that page length follows the entry count. Both take their titles from episodeTitle.
 */
#include "flvpages.h"

#include <QStringEncoder>

namespace benchpages {

namespace {

QByteArray utf8(const QString &s)
{
    return s.toUtf8();
}
// GBK is not one of the encodings in QStringConverter's own enum, so finding it by name depends on
// what the Qt build offers. The QByteArray return type matters: encode() gives a lazy result that
// refers to `e`, and it is turned into bytes before `e` is destroyed.
QByteArray gbk(const QString &s)
{
    QStringEncoder e("GBK");
    return e.encode(s);
}

// Harmless markup that holds no marker of any site.
QByteArray filler(qsizetype bytes)
{
    // padded() passes a negative size for an entry already longer than asked; such an entry goes
    // out whole and without filler.
    if (bytes < 16)
        return {};
    // The two tags take 13 + 4 = 17 bytes, so a request for 100 gives 83 letters and 100 bytes in
    // all.
    return "<i class=\"p\">" + QByteArray(bytes - 17, 'x') + "</i>";
}

QByteArray num(int n)
{
    return QByteArray::number(n);
}

}  // namespace

// Pads the number to five digits, so 7 becomes 00007 and titles keep one length up to 99,999. A
// larger number is not cut.
QString episodeTitle(int n)
{
    return QStringLiteral("仙剑奇侠传 第%1集").arg(n, 5, 10, QLatin1Char('0'));
}

// `serverBase` must end in "/", because paths are appended straight to it, and `perPage` must be
// above 0, because it divides. With no episodes there are no numbered list pages, but the typed
// address still gets an empty one.
YoukuAlbum flvYoukuAlbum(const QByteArray &serverBase, int episodes, int perPage, int removedEvery)
{
    YoukuAlbum a;
    a.episodes = episodes;
    // Rounds up: 50 episodes at 40 a page give 89 / 40 = 2 pages.
    a.pageCount = (episodes + perPage - 1) / perPage;
    const QByteArray listId = "750026";
    a.typedAddress = serverBase + "playlist_show/id_" + listId + ".html";
    auto pageAddress
        = [&](int n) { return serverBase + "playlist_show/id_" + listId + "_orderby_2_page_" + num(n) + ".html"; };
    // Each episode gets a different id: episode 1 encodes "100007" as MTAwMDA3 and becomes
    // XMTAMTAwMDA3. Base64 of digits holds neither "/" nor "+", so the id can stand in a path as
    // it is.
    auto videoId
        = [](int e) { return "XMTA" + QByteArray::number(100000 + e * 7).toBase64(QByteArray::OmitTrailingEquals); };
    auto episodeAddress = [&](int e) { return serverBase + "v_show/id_" + videoId(e) + ".html"; };
    // Cuts the base off but keeps its last "/", which becomes the first character of the target
    // the server matches.
    auto target = [&](const QByteArray &address) { return address.mid(serverBase.size() - 1); };

    auto listPage = [&](int n) {
        QByteArray p = "<html>\r\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />"
                       "<title>"
            + utf8(QStringLiteral("仙剑奇侠传 - 专辑 - 优酷视频"))
            + "</title></head>\r\n<body>\r\n"
              "<div class=\"items\">\r\n";
        // Pages count from 1, and the last may be short: with 100 episodes at 40 a page, page 3
        // runs from 81 to 100.
        const int first = (n - 1) * perPage + 1, last = std::min(episodes, n * perPage);
        for (int e = first; e <= last; ++e) {
            const QByteArray t = utf8(episodeTitle(e));
            // The thumbnail addresses are in neither `pages` nor `fetches`, so a program that
            // loaded them would fail the comparison of fetches.
            p += "<ul class=\"v\"><li class=\"v_thumb\"><img src=\"" + serverBase + "thumb/" + videoId(e)
                + ".jpg\" /></li>"
                  "<li class=\"v_title\"><a rel=\"priv\" href=\""
                + episodeAddress(e) + "\" target=\"_blank\" title=\"" + t + "\">" + t
                + "</a></li><li class=\"v_time\">24:0" + num(e % 10) + "</li></ul>\r\n";
        }
        p += "</div>\r\n<div class=\"pager\">";
        if (n > 1)
            p += "<a href=\"" + pageAddress(n - 1) + "\">" + utf8(QStringLiteral("上一页")) + "</a>";
        p += "<a class=\"hover\">" + num(n) + "</a>";
        if (n < a.pageCount)
            p += "<a href=\"" + pageAddress(n + 1) + "\">" + utf8(QStringLiteral("下一页")) + "</a>";
        p += "</div>\r\n</body>\r\n</html>\r\n";
        return p;
    };
    auto episodePage = [&](int e) {
        const QByteArray t = utf8(episodeTitle(e));
        return "<html>\r\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" /><title>" + t
            + " - " + utf8(QStringLiteral("视频 - 优酷视频")) + "</title></head>\r\n<body>\r\n<h1 class=\"title\">" + t
            + "</h1>\r\n<div id=\"player\"><script type=\"text/javascript\">\r\nvar fo = new SWFObject(\"" + serverBase
            + "player.php/sid/" + videoId(e)
            + "/v.swf\", \"movie_player\", \"450\", \"372\", 9, \"#000000\");\r\n"
              "fo.addVariable(\"VideoIDS\",\""
            + videoId(e)
            + "\");\r\nfo.addVariable(\"isAutoPlay\",\"true\");\r\n"
              "fo.write(\"player\");\r\n</script></div>\r\n</body>\r\n</html>\r\n";
    };

    // The first list page is served under two addresses, the typed one and its numbered one, and
    // both are expected to be fetched.
    a.pages.append({target(a.typedAddress), 200, listPage(1)});
    a.fetches.append(a.typedAddress);
    // The order is part of the result: a list page, then its episodes, then the next list page.
    // For 50 episodes that is the typed address, page 1, episodes 1 to 40, page 2, episodes 41 to
    // 50: 53 fetches.
    for (int n = 1; n <= a.pageCount; ++n) {
        a.pages.append({target(pageAddress(n)), 200, listPage(n)});
        a.fetches.append(pageAddress(n));
        const int first = (n - 1) * perPage + 1, last = std::min(episodes, n * perPage);
        for (int e = first; e <= last; ++e)
            a.fetches.append(episodeAddress(e));
    }
    for (int e = 1; e <= episodes; ++e) {
        // Testing removedEvery first keeps a 0 from reaching the remainder. A removed episode
        // stays in `fetches` and in its list page, since it has to be asked for before the 404 is
        // seen; 2,000 episodes at the default 50 lose 40.
        const bool gone = removedEvery > 0 && e % removedEvery == 0;
        a.removed += gone ? 1 : 0;
        a.pages.append({target(episodeAddress(e)), gone ? 404 : 200,
                        gone ? QByteArray("<html><body>404</body></html>") : episodePage(e)});
    }
    return a;
}

// Kept by hand: a new FlvSite value is left out of the benchmarks that walk this list until it is
// added here.
QList<FlvSite> allFlvSites()
{
    return {FlvSite::Youku,  FlvSite::SixRoom, FlvSite::ShuangTV, FlvSite::Tudou,
            FlvSite::Site56, FlvSite::Sina,    FlvSite::Oouu};
}

// These names are also keys: micro_flvpicker.cpp looks up "BM_Analyzer_" plus the name in its
// table of scales, and a name not found there runs at scale 1 without a message.
QString siteName(FlvSite site)
{
    switch (site) {
    case FlvSite::Youku:
        return QStringLiteral("youku");
    case FlvSite::SixRoom:
        return QStringLiteral("sixroom");
    case FlvSite::ShuangTV:
        return QStringLiteral("shuangtv");
    case FlvSite::Tudou:
        return QStringLiteral("tudou");
    case FlvSite::Site56:
        return QStringLiteral("site56");
    case FlvSite::Sina:
        return QStringLiteral("sina");
    case FlvSite::Oouu:
        return QStringLiteral("oouu");
    }
    return {};
}

// `site56Base` is used for Site56 alone. Tudou and Sina leave `episodePage` empty.
BigListPage bigListPage(FlvSite site, int entries, int entryBytes, const QByteArray &site56Base)
{
    BigListPage b;
    QByteArray page;
    // Only the titles differ in encoding, the markup being ASCII. A title takes 20 bytes in GBK
    // and 27 in UTF-8, which the padding evens out.
    const bool isGbk = site == FlvSite::ShuangTV || site == FlvSite::Site56 || site == FlvSite::Sina;
    auto title = [&](int n) { return isGbk ? gbk(episodeTitle(n)) : utf8(episodeTitle(n)); };
    auto padded = [&](QByteArray entry) { return entry + filler(entryBytes - entry.size()) + "\r\n"; };
    // The cast comes before the multiplication, so that a large page is not computed in int. The
    // extra 1,024 bytes are for the markup around the entries, so that appending need not move the
    // buffer again and again.
    page.reserve(qsizetype(entries) * (entryBytes + 2) + 1024);
    page += "<html>\r\n<head><title>album</title></head>\r\n<body>\r\n";

    switch (site) {
    case FlvSite::Youku:
        b.typedAddress = "http://www.youku.com/playlist_show/id_750026.html";
        page += "<div class=\"pager\"><a class=\"hover\">1</a><a "
                "href=\"/playlist_show/id_750026_orderby_2_page_2.html\">2</a></div>\r\n";
        for (int n = 1; n <= entries; ++n)
            page += padded("<ul class=\"v\"><li class=\"v_title\"><a rel=\"priv\" href=\"http://v.youku.com/v_show/id_X"
                           + num(n) + ".html\" target=\"_blank\" title=\"" + title(n) + "\">" + title(n)
                           + "</a></li><li class=\"v_time\">24:05</li></ul>");
        b.episodePage
            = "<script>var fo = new SWFObject(\"v.swf\");\r\nfo.addVariable(\"VideoIDS\",\"XMTAxNjM0\");\r\n</script>";
        break;
    case FlvSite::SixRoom:
        b.typedAddress = "http://6.cn/plist/list.php?id=77";
        for (int n = 1; n <= entries; ++n)
            page += padded("<p class=\"videobar1\"><a href=\"/watch/" + num(n) + ".html\" rel=\"nofollow\" title=\""
                           + title(n) + "\">" + title(n) + "</a></p><p class=\"time\">24:05</p>");
        b.episodePage = "<script>pageMessage.evid = 'V12345xx';</script>";
        break;
    case FlvSite::ShuangTV:
        b.typedAddress = "http://www.stv.cn/show.asp?id=88";
        // The album's own title takes number 0, which no entry uses, as those start at 1.
        page += "<script>var url =\"http://www.stv.cn/album/88.flv\";</script>\r\n<span class=\"red strong\">"
            + title(0) + "</span>\r\n<ul>\r\n";
        for (int n = 1; n <= entries; ++n)
            page += padded("<li><a href=\"?id=" + num(n) + "\">" + title(n) + "</a></li>");
        page += "</ul></div>\r\n";
        b.episodePage = "<script>var url =\"http://www.stv.cn/v/1.flv\";</script>";
        break;
    case FlvSite::Tudou:
        b.typedAddress = "http://www.tudou.com/playlist/id/4455/";
        // Assigns where the other sites append: this page is RSS, so the HTML opening written
        // above the switch is dropped.
        page = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<rss><channel><title>album</title>\r\n";
        for (int n = 1; n <= entries; ++n)
            page += padded("<item><description /><title>" + title(n) + "</title><tudou:info id=\"" + num(n)
                           + "\" pubDate=\"2008-05-05\" /></item>");
        page += "</channel></rss>\r\n";
        break;
    case FlvSite::Site56:
        b.typedAddress = "http://www.56.com/w29/album-aid-7788.html";
        for (int n = 1; n <= entries; ++n)
            page += padded("<li><p class=\"videoImg\"><a href=\"v_" + num(n)
                           + ".html\"><img src=\"i.jpg\" /></a></p>"
                             "<p class=\"videoTitle\"><a href=\"v_"
                           + num(n) + ".html\" title=\"" + title(n) + "\">" + title(n) + "</a></p></li>");
        b.episodePage
            = "<embed src=\"x\"><param name=\"movie\" value=\"" + site56Base + "n_v19_/c28_/17_/12_/1234.swf\">";
        break;
    case FlvSite::Sina:
        b.typedAddress = "http://v.sina.com.cn/album_3344.html";
        // The two numbers in the checkbox value differ for every entry, such as 7-21 for the
        // seventh.
        for (int n = 1; n <= entries; ++n)
            page += padded("<li><input type=\"checkbox\" name=\"ckvalue\" value=\"" + num(n) + "-" + num(n * 3)
                           + "\"><a href=\"v.html\" target=\"_blank\" title=\"" + title(n) + "\">" + title(n)
                           + "</a></li>");
        break;
    case FlvSite::Oouu:
        b.typedAddress = "http://www.oouu.com/album/55.html";
        for (int n = 1; n <= entries; ++n)
            page += padded("<li class=\"spename\"><a href=\"http://www.oouu.com/play/" + num(n)
                           + ".html\" target=\"_blank\">" + title(n) + "</a></li>");
        b.episodePage = utf8(QStringLiteral(
            "<h1>仙剑奇侠传 第00001集</h1><script>so.addVariable(\"flashvars\",\"id=99887\");</script>"));
        break;
    }
    page += "</body>\r\n</html>\r\n";
    b.listPage = std::move(page);
    return b;
}

}  // namespace benchpages
