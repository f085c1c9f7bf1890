// The sample server and its generators: every address a collector fetches on the
// sample album is answered (the removed episodes with 404), the charsets and line ends
// are the sites' own, big albums page as the benchmarks need, and the settings files
// point every program at the server.
#include "samplesites.h"
#include "server.h"

#include "loopbackserver.h"

#include <httplib.h>

#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

using namespace samplesites;

namespace {

SiteKey key(Program p, const char *site)
{
    // The site names used in this file are plain ASCII, which is what QLatin1String needs.
    return {p, QLatin1String(site)};
}

QByteArray gbkBytes(const QString &s)
{
    // CP936 is not among the encodings QStringConverter names in its enum, so it is asked for by
    // name and depends on the Qt build knowing it.
    QStringEncoder e("CP936");
    return e(s);
}

// One kept-alive connection for all requests of a test, as the programs make them.
struct Client {
    // Without keep-alive httplib opens a new connection for each request, and the check for one
    // connection per run would fail.
    explicit Client(int port) : http("127.0.0.1", port) { http.set_keep_alive(true); }
    // Gives the HTTP status and the raw body. When no answer arrives at all the status is -1,
    // which stopEndsKeptConnections relies on to tell a dead server from a 404.
    std::pair<int, QByteArray> get(const QString &address, const QString &base)
    {
        const std::string target = address.mid(base.size() - 1).toStdString();
        auto res = http.Get(target.c_str());
        if (!res)
            return {-1, {}};
        // The bytes are passed on undecoded, since the charset tests look at exactly what was
        // sent.
        return {res->status, QByteArray::fromStdString(res->body)};
    }
    httplib::Client http;
};

}  // namespace

// Each test builds its own server or sample set and shares nothing with the others, so the order
// of the slots does not matter. Tests that ask for pages over HTTP start a server; those that only
// look at generated pages call buildSampleSet with a made-up port and never connect.
class TestSampleSites : public QObject {
    Q_OBJECT

private slots:
    void servesEveryFetchOfEveryRun_data();
    void servesEveryFetchOfEveryRun();
    void charsets_data();
    void charsets();
    void crLfLinesWhereReelgatherSplits();
    void bigYoukuAlbumForFlvpicker();
    void bigListPage_data();
    void bigListPage();
    void otherAlbumNumbersShowTheSample56Album();
    void settingsFiles();
    void portGivenOrTaken();
    void renamedMarkers();
    void stopEndsKeptConnections();
};

// Only the id of a run goes into the table. The addresses of this set carry port 1 and are of no
// use to the test, which looks the run up again in the set of its own server.
void TestSampleSites::servesEveryFetchOfEveryRun_data()
{
    QTest::addColumn<QString>("run");
    QTest::addColumn<int>("removed");  // failure lines the run shows
    // Runs that fetch episode pages show the album's two removed episodes.
    const QStringList withEpisodePages = {"flvpicker/youku/开   始   分   析",
                                          "flvpicker/sixroom/开   始   分   析",
                                          "flvpicker/shuangtv/开   始   分   析",
                                          "flvpicker/site56/开   始   分   析",
                                          "flvpicker/oouu/开   始   分   析",
                                          "clipharvest/site56/生成",
                                          "clipharvest/youku/生成",
                                          "reelgather/youku/采集",
                                          "reelgather/site56/采集"};
    const SampleSet set = buildSampleSet(QStringLiteral("http://127.0.0.1:1/"));
    // A run added to or dropped from the set fails here until the number is changed. A new run
    // that fetches episode pages also has to go into withEpisodePages, or its row expects 0
    // removed episodes.
    QCOMPARE(set.runs.size(), 23);
    for (const ExpectedRun &r : set.runs)
        QTest::newRow(r.id().toUtf8()) << r.id() << (withEpisodePages.contains(r.id()) ? 2 : 0);
}

void TestSampleSites::servesEveryFetchOfEveryRun()
{
    QFETCH(QString, run);
    QFETCH(int, removed);
    SampleServer server;
    QVERIFY(server.start());
    // Points into the sample set of the server above, so the server has to live as long as r is
    // used.
    const ExpectedRun *r = nullptr;
    for (const ExpectedRun &candidate : server.sampleSet().runs)
        if (candidate.id() == run)
            r = &candidate;
    QVERIFY(r);
    QCOMPARE(r->removedFetches.size(), removed);

    Client client(server.port());
    int notFound = 0;
    for (const QString &address : r->fetches) {
        const auto [status, body] = client.get(address, server.base());
        // A removed address must answer 404 and not merely something other than 200, as -1 would
        // mean that the server did not answer.
        if (r->removedFetches.contains(address)) {
            QCOMPARE(status, 404);
            ++notFound;
        } else {
            QVERIFY2(status == 200, qPrintable(address));
            QVERIFY(!body.isEmpty());
        }
    }
    // Together with the size check above, this shows that the removed addresses really are among
    // the fetches. If the list held two of them and the run fetched only one, notFound would be 1
    // against 2.
    QCOMPARE(notFound, removed);
    // Requests answered with 404 count as well, so the number equals all fetches, with no repeats
    // and no redirects in between.
    QCOMPARE(server.requestCount(), r->fetches.size());
    // The whole run went over the one connection the client kept open.
    QCOMPARE(server.connectionCount(), r->fetches.isEmpty() ? 0 : 1);

    // Each failure line of a result box stands for one removed episode (reelgather
    // writes none: the episode's real address is just missing).
    int failureLines = 0;
    // Boxes can show the same episodes side by side, so the largest count of one box is taken and
    // not the sum: two boxes with 2 failure lines each stand for 2 removed episodes, not 4.
    for (const ExpectedBox &b : r->boxes) {
        int inBox = 0;
        for (const QString &line : b.lines)
            if (line.startsWith(QString::fromUtf16(failure::kDeleted).left(4))
                || line.startsWith(QString::fromUtf16(failure::kOpenByHand)))
                ++inBox;
        failureLines = std::max(failureLines, inBox);
    }
    QCOMPARE(failureLines, r->key.program == Program::Reelgather ? 0 : removed);
}

// The charset goes with the site, not with the program: site56 is GBK under all three programs,
// while youku is UTF-8 under both that are listed. The text must hold Chinese characters, because
// pure ASCII has the same bytes in both charsets and would prove nothing.
void TestSampleSites::charsets_data()
{
    QTest::addColumn<QString>("path");  // below the server base
    QTest::addColumn<bool>("gbk");
    QTest::addColumn<QString>("text");  // a piece of Chinese text the page holds

    QTest::newRow("flvpicker 爽TV站 album") << "flvpicker/shuangtv/show.asp?id=88" << true << "天龙八部 第01集";
    QTest::newRow("flvpicker 56 list") << "flvpicker/site56/w29/album-p-1_aid-3319826.html" << true
                                       << "武林外传 第01集";
    QTest::newRow("flvpicker sina list") << "flvpicker/sina/a/1215459/2/1.html" << true << "士兵突击 第17集";
    QTest::newRow("clipharvest 56 list") << "clipharvest/site56/w29/album-p-2_aid-3319826.html" << true << "(共45个)";
    QTest::newRow("clipharvest sina album") << "clipharvest/sina/a/1215459.html" << true << "[共45个视频]";
    QTest::newRow("reelgather 56 episode")
        << "reelgather/site56/w48/play_album-aid-3319826_vid-MTg5NTE2MDE.html" << true << "<span>flash地址：</span>";
    QTest::newRow("flvpicker youku list")
        << "flvpicker/youku/playlist_show/id_750026_orderby_2_page_1.html" << false << "仙剑奇侠传 第01集";
    QTest::newRow("flvpicker 六间房 list")
        << "flvpicker/sixroom/playlist.php?plid=2233&page=1" << false << "超级女声 第01集";
    QTest::newRow("flvpicker 偶偶网 episode")
        << "flvpicker/oouu/play/55_1.html" << false << "<h1>射雕英雄传 第01集</h1>";
    QTest::newRow("clipharvest tudou feed")
        << "clipharvest/tudou/playlist/rss.do?lid=1608305" << false << "家有儿女 第01集";
    // Episode 41 is the first one past a page of 40, so finding it also shows that page 2 was
    // served and not page 1 again.
    QTest::newRow("reelgather youku list")
        << "reelgather/youku/playlist_show/id_750026_orderby_9_page_2.html" << false << "仙剑奇侠传 第41集";
}

void TestSampleSites::charsets()
{
    QFETCH(QString, path);
    QFETCH(bool, gbk);
    QFETCH(QString, text);
    SampleServer server;
    QVERIFY(server.start());
    Client client(server.port());
    const auto [status, body] = client.get(server.base() + path, server.base());
    QCOMPARE(status, 200);

    QStringDecoder asUtf8(QStringDecoder::Utf8);
    // The decoder works only when its result is turned into a QString, so this line has to come
    // before hasError() is asked. Left as auto, the result would not be decoded yet and no error
    // would be seen.
    const QString utf8Text = asUtf8(body);
    if (gbk) {
        // Compares bytes first, so that the check does not rest on the decoder used below.
        QVERIFY(body.contains(gbkBytes(text)));
        QVERIFY(asUtf8.hasError());  // GBK Chinese is no UTF-8
        QStringDecoder asGbk("CP936");
        QVERIFY(QString(asGbk(body)).contains(text));
        QVERIFY(!asGbk.hasError());
    } else {
        QVERIFY(!asUtf8.hasError());
        QVERIFY(utf8Text.contains(text));
    }
}

void TestSampleSites::crLfLinesWhereReelgatherSplits()
{
    // reelgather splits every page at CR LF and never looks at line 0.
    const SampleSet set
        = buildSampleSet(QStringLiteral("http://127.0.0.1:1/"), AlbumSpec(), sitesOf(Program::Reelgather));
    int pages = 0;
    for (const QByteArray &target : set.routes.targets()) {
        const Page *page = set.routes.find(target);
        // Leaves out the removed episodes, targets outside reelgather's folder and its home page,
        // which is no page it splits.
        if (page->status != 200 || !target.startsWith("/reelgather/") || target.startsWith("/reelgather/home"))
            continue;
        ++pages;
        const QByteArray &b = page->body;
        // A page with hardly any line breaks would pass the next check without showing much; 0
        // equals 0 as well.
        QVERIFY2(b.count('\n') > 2, target.constData());
        // Equal counts mean that no line feed stands alone. With 10 line feeds of which one lacks
        // its CR, this compares 10 with 9.
        QCOMPARE(b.count('\n'), b.count("\r\n"));
        // The checks above guarantee a CR LF, so indexOf cannot give -1 here, which would make
        // left() return the whole page.
        const QByteArray firstLine = b.left(b.indexOf("\r\n"));
        for (const char *marker :
             {"<h3><a rel=", "var videoId=", "<p class=\"videoTitle\">", "flash", "<tudou:info", "<item>"})
            QVERIFY2(!firstLine.contains(marker), target.constData());
    }
    // The album has 45 episodes, so more than 90 pages must have been checked. Should the filter
    // above match nothing, the loop would pass in silence and this line fails.
    QVERIFY(pages > 45 + 45);
}

void TestSampleSites::bigYoukuAlbumForFlvpicker()
{
    AlbumSpec album;
    album.episodes = 2000;
    // Building only this one site keeps the other sites from being generated with 2000 episodes
    // too.
    SampleServer server(album, {key(Program::Flvpicker, "youku")});
    QVERIFY(server.start());
    const SampleSet &set = server.sampleSet();
    const SiteSample *sample = set.sample(key(Program::Flvpicker, "youku"));
    QVERIFY(sample);
    // 2000 episodes at 40 a page make 50 pages.
    QCOMPARE(sample->pageCount, 50);
    const ExpectedRun *run = set.run(key(Program::Flvpicker, "youku"), QStringLiteral("开   始   分   析"));
    QVERIFY(run);
    QCOMPARE(run->pageCount, QStringLiteral("50"));
    // 2051 addresses: the 50 list pages, the 2000 episode pages and one fetch besides.
    QCOMPARE(run->fetches.size(), 1 + 50 + 2000);
    QCOMPARE(run->box(QStringLiteral("Memo1"))->lines.size(), 2000);
    QCOMPARE(run->box(QStringLiteral("Memo2"))->lines.size(), 2000);
    QVERIFY(run->box(QStringLiteral("Edit1"))->text.endsWith(QStringLiteral("id_750026_orderby_2_page_50.html")));

    Client client(server.port());
    const QString page
        = server.base() + QStringLiteral("flvpicker/youku/playlist_show/id_750026_orderby_2_page_%1.html");
    const auto [status50, body50] = client.get(page.arg(50), server.base());
    QCOMPARE(status50, 200);
    // 2000 divides evenly by 40, so the last page is full. With 2010 episodes there would be a
    // page 51 holding 10.
    QCOMPARE(body50.count("<a rel=\"priv\" href=\""), 40);
    // The literal is UTF-8 like the pages of this site, so it can be compared with the raw body;
    // on a GBK site it would never match.
    QVERIFY(body50.contains("仙剑奇侠传 第2000集"));
    // The last page must not offer a next page, or a collector following the link would ask for
    // page 51, which is answered with 404.
    QVERIFY(!body50.contains("下一页"));
    QCOMPARE(client.get(page.arg(51), server.base()).first, 404);
}

void TestSampleSites::bigListPage_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("address");   // below the server base
    QTest::addColumn<QByteArray>("entry");  // the marker that opens each entry
    QTest::addColumn<int>("padding");
    QTest::addColumn<int>("atLeast");
    // Both limits are bytes for the whole page of 10000 entries, and this one is exclusive:
    // 4'000'000 comes to 400 bytes an entry and 4'600'000 to 460.
    QTest::addColumn<int>("below");

    // 爽TV站 holds its whole album on one page; the others page by album.perPage.
    QTest::newRow("爽TV站 padded to 4 MB")
        << "shuangtv"
        << "flvpicker/shuangtv/show.asp?id=88" << QByteArray("<li><a href=\"") << 360 << 4'000'000 << 4'600'000;
    QTest::newRow("偶偶网 padded to 4 MB")
        << "oouu"
        << "flvpicker/oouu/album/55/1.html" << QByteArray("<li class=\"spename\"><a href=\"") << 250 << 4'000'000
        << 4'600'000;
    // The entries of this site are long enough without padding, hence 0 and the wider upper limit.
    QTest::newRow("Youku one page") << "youku"
                                    << "flvpicker/youku/playlist_show/id_750026_orderby_2_page_1.html"
                                    << QByteArray("<a rel=\"priv\" href=\"") << 0 << 4'000'000 << 8'000'000;
}

void TestSampleSites::bigListPage()
{
    QFETCH(QString, site);
    QFETCH(QString, address);
    QFETCH(QByteArray, entry);
    QFETCH(int, padding);
    QFETCH(int, atLeast);
    QFETCH(int, below);
    AlbumSpec album;
    album.episodes = 10000;
    // As many entries a page as there are episodes, so the album does not break into several
    // pages.
    album.perPage = 10000;
    album.entryPadding = padding;
    const QString base = QStringLiteral("http://127.0.0.1:1/");
    const SampleSet set = buildSampleSet(base, album, {{Program::Flvpicker, site}});
    // findAddress takes the full address with the base, while find takes the target from its
    // leading slash on. Both give null for a page that is not there.
    const Page *page = set.routes.findAddress(base + address);
    QVERIFY(page);
    QCOMPARE(page->body.count(entry), 10000);
    QVERIFY2(page->body.size() >= atLeast && page->body.size() < below, QByteArray::number(page->body.size()));
    // The set was built for a single site, so its first run must belong to it; anything else
    // leaves run null and fails on the next line.
    const ExpectedRun *run = set.runs.constFirst().key.site == site ? &set.runs.constFirst() : nullptr;
    QVERIFY(run);
    // The shuangtv box holds one line more than there are episodes: 10001 against 10000.
    QCOMPARE(run->box(QStringLiteral("Memo2"))->lines.size(), 10000 + (site == QLatin1String("shuangtv") ? 1 : 0));
}

void TestSampleSites::otherAlbumNumbersShowTheSample56Album()
{
    // clipharvest's address box starts with an album number of the program's own.
    const SampleSet set = buildSampleSet(QStringLiteral("http://127.0.0.1:1/"));
    const Page *own = set.routes.find("/clipharvest/site56/w29/album-p-2_aid-3319826.html");
    // 77 is not the album number of the sample; any difference in the body would mean that the
    // number got into the page.
    const Page *other = set.routes.find("/clipharvest/site56/w29/album-p-2_aid-77.html");
    QVERIFY(own && other);
    QCOMPARE(other->body, own->body);
    // The foreign number changes nothing about the length of the album, which ends at page 2.
    QVERIFY(!set.routes.find("/clipharvest/site56/w29/album-p-3_aid-77.html"));
    QVERIFY(!set.routes.find("/reelgather/site56/w48/album-p-1_aid-77.html"));
}

void TestSampleSites::settingsFiles()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // This folder does not exist yet, as QTemporaryDir creates only its parent, so writeSettings
    // has to create it.
    const QString dir = tmp.filePath(QStringLiteral("config"));
    const QString base = QStringLiteral("http://127.0.0.1:4321/");
    QString error;
    const QStringList files = writeSettings(dir, base, &error);
    QVERIFY2(files.size() == 3, qPrintable(error));

    struct Want {
        const char *file;
        QStringList keys;
    };
    // Each key list must stay in alphabetical order, because it is compared with the sorted keys
    // of the file. The lists are complete, so an extra key in a file fails the test as much as a
    // lacking one.
    const QList<Want> wants = {
        {"flvpicker.ini", {"sites/shuangtv", "sites/site56", "sites/sixroom", "sites/tudou"}},
        {"clipharvest.ini",
         {"files/scratch", "notes/info1", "notes/info2", "sites/sina", "sites/site56", "sites/tudou", "sites/youku"}},
        {"reelgather.ini", {"about/home", "sites/site56", "sites/tudou", "sites/youku"}},
    };
    const SampleSet set = buildSampleSet(base);
    for (const Want &w : wants) {
        const QString path = dir + QLatin1Char('/') + QLatin1String(w.file);
        QVERIFY(files.contains(path));
        QSettings ini(path, QSettings::IniFormat);
        QStringList keys = ini.allKeys();
        keys.sort();
        QCOMPARE(keys, w.keys);
        // Cuts off ".ini": flvpicker.ini becomes flvpicker, which is both the program's name and
        // the first folder of its addresses.
        const QString program = QString(QLatin1String(w.file)).chopped(4);
        for (const QString &k : w.keys) {
            const QString value = ini.value(k).toString();
            if (k.startsWith(QLatin1String("sites/"))) {
                // The base address of that site's sample, which the server answers under.
                const SiteSample *s = set.sample({*programFromName(program), k.mid(6)});
                QVERIFY2(s, qPrintable(k));
                QCOMPARE(value, s->baseAddress);
                QCOMPARE(s->settingsGroup + QLatin1Char('/') + s->settingsKey, k);
                QVERIFY(value.startsWith(base + program + QLatin1Char('/')) && value.endsWith(QLatin1Char('/')));
            } else if (k == QLatin1String("files/scratch")) {
                // The path is absolute, so it does not depend on the folder the program is started
                // in.
                QVERIFY(value.startsWith(QDir(dir).absolutePath() + QLatin1Char('/')));
            } else {
                // The about link (home with "/") and the note sites open pages of ours.
                const QString opened = k == QLatin1String("about/home") ? value + QLatin1Char('/') : value;
                const Page *p = set.routes.findAddress(opened);
                QVERIFY2(p && p->status == 200, qPrintable(opened));
            }
        }
    }
    // flvpicker takes the Youku, Sina and 偶偶网 addresses as typed: no setting for them.
    for (const char *site : {"youku", "sina", "oouu"})
        QVERIFY(set.sample(key(Program::Flvpicker, site))->settingsKey.isEmpty());

    // Written again for another port: the old values go.
    QCOMPARE(writeSettings(dir, QStringLiteral("http://127.0.0.1:99/")).size(), 3);
    QSettings again(dir + QStringLiteral("/reelgather.ini"), QSettings::IniFormat);
    QCOMPARE(again.value(QStringLiteral("sites/tudou")).toString(),
             QStringLiteral("http://127.0.0.1:99/reelgather/tudou/"));
}

void TestSampleSites::renamedMarkers()
{
    // A site that renamed a class: every page carries the new name, the old one is gone.
    SampleServer server(AlbumSpec(), {key(Program::Flvpicker, "site56")});
    server.setRenames({{QByteArray("class=\"videoImg\""), QByteArray("class=\"videoPic\"")}});
    QVERIFY(server.start());
    const SiteSample *sample = nullptr;
    for (const SiteSample &s : server.sampleSet().samples)
        if (s.key == key(Program::Flvpicker, "site56"))
            sample = &s;
    QVERIFY(sample);
    // The server's sample set keeps the pages as generated; the renames show only in what is sent.
    const Page *original = server.sampleSet().routes.findAddress(sample->sampleAddress);
    QVERIFY(original && original->body.contains("class=\"videoImg\""));
    Client client(server.port());
    const auto [status, body] = client.get(sample->sampleAddress, server.base());
    QCOMPARE(status, 200);
    QVERIFY(!body.contains("class=\"videoImg\""));
    // Equal counts show that every occurrence was replaced and none got lost or was added.
    QCOMPARE(body.count("class=\"videoPic\""), original->body.count("class=\"videoImg\""));
}

void TestSampleSites::portGivenOrTaken()
{
    const int free = testsupport::unusedPort();
    SampleServer server;
    QVERIFY(server.start(free));
    QCOMPARE(server.port(), free);
    QCOMPARE(server.base(), QStringLiteral("http://127.0.0.1:%1/").arg(free));
    // The addresses in the set must carry the real port, not one assumed before the start.
    QVERIFY(server.sampleSet().sample(key(Program::Reelgather, "youku"))->sampleAddress.startsWith(server.base()));

    SampleServer second;
    QString error;
    // The first server still holds the port, so this start must fail, name the port in the error
    // and leave the server not running.
    QVERIFY(!second.start(free, &error));
    QVERIFY(error.contains(QString::number(free)));
    QVERIFY(!second.isRunning());
}

void TestSampleSites::stopEndsKeptConnections()
{
    SampleServer server;
    QVERIFY(server.start());
    Client client(server.port());
    // These two requests open the connection that is still kept when the server stops; without
    // them there would be nothing to wait for.
    QCOMPARE(client.get(server.base() + QStringLiteral("flvpicker/oouu/album/55/1.html"), server.base()).first, 200);
    QCOMPARE(client.get(server.base() + QStringLiteral("no/such/page.html"), server.base()).first, 404);
    // The client still holds its connection; stopping must not wait for it.
    server.stop();
    QVERIFY(!server.isRunning());
    // -1 and not 404: the kept connection is gone and a new one is not accepted either.
    QCOMPARE(client.get(server.base() + QStringLiteral("flvpicker/oouu/album/55/1.html"), server.base()).first, -1);
}

QTEST_GUILESS_MAIN(TestSampleSites)
#include "tst_samplesites.moc"
