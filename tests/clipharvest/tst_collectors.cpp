// The collectors called as functions, against a fake fetcher that serves pages from
// memory and records what was fetched and what was announced: counts, the order of
// fetches, the fetch-ahead hints and the outcomes.
#include "clipharvest/host.h"
#include "clipharvest/sina.h"
#include "clipharvest/site56.h"
#include "clipharvest/tudou.h"
#include "clipharvest/youku.h"
#include "clipharvest/youkufeed.h"
#include "webreq/fetcher.h"

#include <QHash>
#include <QStringEncoder>
#include <QTest>

using namespace clipharvest;
using collect::Outcome;

namespace {

const QString kBase = QStringLiteral("http://site.test/");
const QString kFailure = QStringLiteral("分析失败，打开地址手动查看－");

// The 56 and sina pages are served in GBK and the youku ones in UTF-8. The markers are Chinese
// text, so a page in the wrong encoding would hide its count from the collector.
QByteArray gbk(const QString &text)
{
    return QStringEncoder("GBK").encode(text);
}

// Pages by address; any other address fails as a refused connection would.
class FakeSite final : public webreq::Fetcher {
public:
    QHash<QString, QByteArray> pages;
    // Addresses are noted before the lookup, so refused ones are in here too, and a page asked for
    // twice appears twice.
    QStringList fetched;
    QStringList announced;  // every expect() list, joined in the order given

    webreq::Reply get(const QString &address) override
    {
        fetched.append(address);
        // A page stored with an empty body is a success. Tests rely on this to tell a page without
        // entries from a page that cannot be fetched.
        if (const auto it = pages.constFind(address); it != pages.cend())
            return webreq::Reply::success(*it);
        return webreq::Reply::failed(webreq::Failure::Refused, address + QStringLiteral(": refused"));
    }
    // Only records the hint and fetches nothing, so announced and fetched can be compared
    // independently.
    void expect(const QStringList &addresses) override { announced += addresses; }
};

// What a generator told its host, one "done:line" entry per line.
class RecordingHost final : public clipharvest::Host {
public:
    QStringList done;
    int total = 0;
    // Kept apart from total, because a call with 0 would look the same as no call.
    bool startedCalled = false;

    void started(int t) override
    {
        startedCalled = true;
        total = t;
    }
    void lineDone(int n, const QString &line) override { done.append(QString::number(n) + u':' + line); }
};

// Both ends are included; from above to gives an empty list, which the rows with pages 0 depend
// on.
QStringList numbered(const QString &pattern, int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out.append(pattern.arg(i));
    return out;
}

}  // namespace

class TestCollectors : public QObject {
    Q_OBJECT
private slots:
    void sinaCount_data();
    void sinaCount();
    void youkuCount_data();
    void youkuCount();
    void site56Total_data();
    void site56Total();
    void generatorsAnnounceTheirPages();
    void youkuFailureLines_data();
    void youkuFailureLines();
    void outcomes();
    void missingListPageBreaksOff_data();
    void missingListPageBreaksOff();
};

// Any number is a count: up to a page's worth, zero and negatives included, gives
// one listing page; only a non-number or a count above the cap stops the run.
void TestCollectors::sinaCount_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("pages");  // 0: stopped with the message
    QTest::newRow("0") << QStringLiteral("0") << 1;
    QTest::newRow("-3") << QStringLiteral("-3") << 1;
    QTest::newRow("16") << QStringLiteral("16") << 1;
    QTest::newRow("17") << QStringLiteral("17") << 2;
    QTest::newRow("the cap") << QStringLiteral("1000000") << 62500;
    QTest::newRow("above the cap") << QStringLiteral("1000001") << 0;
    QTest::newRow("more digits than fit") << QStringLiteral("99999999999999999999999") << 0;
    // Too many digits are judged by their sign: far below zero is still a count and gives one
    // page, while the same length without the minus is above the cap.
    QTest::newRow("very negative") << QStringLiteral("-99999999999999999999999") << 1;
    QTest::newRow("not a number") << QStringLiteral("十二") << 0;
    // A minus without digits is not a number.
    QTest::newRow("sign alone") << QStringLiteral("-") << 0;
}

void TestCollectors::sinaCount()
{
    QFETCH(QString, count);
    QFETCH(int, pages);
    FakeSite site;
    const QString album = kBase + QStringLiteral("a/77.html");
    site.pages.insert(album, gbk(QStringLiteral("<p>专辑 [共%1个视频]</p>").arg(count)));
    // Empty bodies are enough, as only the order and number of fetches matter. With pages 0
    // nothing is added.
    for (const QString &listing : numbered(kBase + QStringLiteral("a/77/%1/1.html"), 1, pages))
        site.pages.insert(listing, QByteArray());
    const sina::Result r = sina::collect(site, album, false, kBase);
    if (pages == 0) {
        QCOMPARE(r.outcome, Outcome::NotStarted);
        // The message repeats the count as the page wrote it, and the album page is the single
        // fetch, so the run stopped before any listing.
        QCOMPARE(r.messages.texts, QStringList{QStringLiteral("专辑页面上的视频数不是有效的数字：") + count});
        QCOMPARE(site.fetched, QStringList{album});
        return;
    }
    QCOMPARE(r.outcome, Outcome::Done);
    QVERIFY(r.messages.isEmpty());
    const QStringList listing = numbered(kBase + QStringLiteral("a/77/%1/1.html"), 1, pages);
    // The album page is fetched first to learn the count, so it is not among the announced pages;
    // the listings are announced in the order they are fetched.
    QCOMPARE(site.announced, listing);
    QCOMPARE(site.fetched, QStringList{album} + listing);
}

// Here a page holds 40 entries: 40 fits on one page and 41 needs two.
void TestCollectors::youkuCount_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("pages");  // 0: stopped with the message
    QTest::newRow("0") << QStringLiteral("0") << 1;
    QTest::newRow("-3") << QStringLiteral("-3") << 1;
    QTest::newRow("40") << QStringLiteral("40") << 1;
    QTest::newRow("41") << QStringLiteral("41") << 2;
    QTest::newRow("above the cap") << QStringLiteral("1000001") << 0;
    QTest::newRow("more digits than fit") << QStringLiteral("99999999999999999999999") << 0;
    QTest::newRow("not a number") << QStringLiteral("很多") << 0;
}

void TestCollectors::youkuCount()
{
    QFETCH(QString, count);
    QFETCH(int, pages);
    FakeSite site;
    // The collector is handed the short id_9.html address and has to derive these numbered ones
    // from it.
    const QString page = kBase + QStringLiteral("playlist_show/id_9_orderby_9_page_%1.html");
    site.pages.insert(
        page.arg(1),
        (QStringLiteral("<li class=\"video\">视频：") + count + QStringLiteral("</li><li class=\"play\">")).toUtf8());
    for (int n = 2; n <= pages; ++n)
        site.pages.insert(page.arg(n), QByteArray());
    const youku::ListResult r
        = youku::collectList(site, kBase + QStringLiteral("playlist_show/id_9.html"), false, kBase);
    if (pages == 0) {
        QCOMPARE(r.outcome, Outcome::NotStarted);
        QCOMPARE(r.messages.texts, QStringList{QStringLiteral("第1页上的视频数不是有效的数字：") + count});
        QCOMPARE(site.fetched, QStringList{page.arg(1)});
        return;
    }
    QCOMPARE(r.outcome, Outcome::Done);
    // The caption shows the count as written on the page, so the row "-3" expects "-3" in it
    // although one page is fetched.
    QCOMPARE(r.countCaption, QStringLiteral("共抓取到") + count + QStringLiteral("个视频"));
    QCOMPARE(site.announced, numbered(page, 1, pages));
    // Page 1 is fetched twice, first for its count and then again as the first listing. For 41
    // videos the order is 1, 1, 2.
    QCOMPARE(site.fetched, QStringList{page.arg(1)} + numbered(page, 1, pages));
}

// A page holds 25 entries, so 26 needs a second. Unlike the other two collectors, a total above
// the cap and one that is no number stop with different messages, and only the first repeats the
// value.
void TestCollectors::site56Total_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<int>("pages");  // 0: stopped with the message
    QTest::addColumn<QString>("message");
    const QString cap = QStringLiteral("专辑第一页上的视频总数大得不可信：");
    QTest::newRow("0") << QStringLiteral("0") << 1 << QString();
    QTest::newRow("-3") << QStringLiteral("-3") << 1 << QString();
    QTest::newRow("25") << QStringLiteral("25") << 1 << QString();
    QTest::newRow("26") << QStringLiteral("26") << 2 << QString();
    QTest::newRow("above the cap") << QStringLiteral("1000001") << 0 << cap + QStringLiteral("1000001");
    QTest::newRow("more digits than fit")
        << QStringLiteral("99999999999999999999") << 0 << cap + QStringLiteral("99999999999999999999");
    QTest::newRow("not a number") << QStringLiteral("很多") << 0 << QStringLiteral("专辑第一页上找不到视频总数。");
}

void TestCollectors::site56Total()
{
    QFETCH(QString, total);
    QFETCH(int, pages);
    QFETCH(QString, message);
    FakeSite site;
    const QString page = kBase + QStringLiteral("w29/album-p-%1_aid-5.html");
    site.pages.insert(page.arg(1), gbk(QStringLiteral("<h2>专辑 (共") + total + QStringLiteral("个)</h2>")));
    for (int n = 2; n <= pages; ++n)
        site.pages.insert(page.arg(n), QByteArray());
    // No base address is passed here: the page addresses come from the album's own, with
    // album-aid-5 turned into album-p-1_aid-5 and so on.
    const site56::AlbumResult r = site56::collectAlbum(site, kBase + QStringLiteral("w29/album-aid-5.html"), false);
    if (pages == 0) {
        QCOMPARE(r.outcome, Outcome::NotStarted);
        QCOMPARE(r.messages.texts, QStringList{message});
        return;
    }
    QCOMPARE(r.outcome, Outcome::Done);
    QCOMPARE(r.countCaption, QStringLiteral("共抓取到") + total + QStringLiteral("个视频"));
    QCOMPARE(site.announced, numbered(page, 1, pages));
    // As with youku, page 1 is read once for the total and once more as a listing.
    QCOMPARE(site.fetched, QStringList{page.arg(1)} + numbered(page, 1, pages));
}

// The per-line generators know every page they will open before the first: they
// announce them in fetch order, and entries without a "$" open nothing.
void TestCollectors::generatorsAnnounceTheirPages()
{
    FakeSite site;
    // Four lines, three with an address. The address is the field after the first "$", so the
    // third line's extra "$尾" must not end up in it.
    const QString lines
        = QStringLiteral("甲$http://v.test/1\r\n无地址\r\n乙$http://v.test/2$尾\r\n丙$http://v.test/3\r\n");
    // Only this page has both markers; the other two addresses are refused, which gives the run
    // its failures.
    site.pages.insert(QStringLiteral("http://v.test/1"), QByteArray("VideoIDS\",\"AA\");fo.addVariable(\"isAutoPlay"));
    RecordingHost progress;
    QStringList &done = progress.done;
    int &total = progress.total;
    const youku::GenerateResult r = youku::generate(site, lines, progress);
    const QStringList pages
        = {QStringLiteral("http://v.test/1"), QStringLiteral("http://v.test/2"), QStringLiteral("http://v.test/3")};
    QCOMPARE(site.announced, pages);
    QCOMPARE(site.fetched, pages);
    // The total counts lines and not pages, so the line without an address is included and also
    // reported as done.
    QCOMPARE(total, 4);
    QCOMPARE(done.size(), 4);
    QCOMPARE(r.outcome, Outcome::DoneWithFailures);
    // Output keeps the order of the input. The identifier comes with the quotes it has on the
    // page, and a line without an address is named in its failure line by its own text.
    QCOMPARE(r.identifierLines,
             QStringLiteral("\"AA\"\r\n") + kFailure + QStringLiteral("无地址\r\n") + kFailure
                 + QStringLiteral("http://v.test/2\r\n") + kFailure + QStringLiteral("http://v.test/3\r\n"));

    // A second site, so that its lists of announced and fetched pages start empty.
    FakeSite keys;
    keys.pages.insert(QStringLiteral("http://v.test/1"), QByteArray("<embed src=\"http://56.test/n_k1.swf\">"));
    clipharvest::Host quiet;
    // The key is what lies between the given base address and ".swf", here "n_k1". The two refused
    // pages make the outcome DoneWithFailures.
    const site56::KeysResult k = site56::collectFlashKeys(keys, lines, QStringLiteral("http://56.test/"), quiet);
    QCOMPARE(keys.announced, pages);
    QCOMPARE(keys.fetched, pages);
    QCOMPARE(k.outcome, Outcome::DoneWithFailures);
    QVERIFY(k.keyLines.startsWith(QStringLiteral("n_k1\r\n")));
}

// One form of failure line for "生成": the failure text and the page address alone,
// whichever step failed.
void TestCollectors::youkuFailureLines_data()
{
    QTest::addColumn<QByteArray>("page");  // empty: the page cannot be fetched
    QTest::newRow("not fetched") << QByteArray();
    QTest::newRow("no isAutoPlay") << QByteArray("VideoIDS\",\"AA\");");
    QTest::newRow("isAutoPlay without VideoIDS") << QByteArray("fo.addVariable(\"isAutoPlay\", true);");
    QTest::newRow("markers in the wrong order") << QByteArray("fo.addVariable(\"isAutoPlay VideoIDS\",\"AA\");");
}

void TestCollectors::youkuFailureLines()
{
    QFETCH(QByteArray, page);
    FakeSite site;
    const QString address = QStringLiteral("http://v.test/id_x.html");
    // An empty body must not be stored, since it would count as a page fetched and the first row
    // would no longer test a refused one.
    if (!page.isEmpty())
        site.pages.insert(address, page);
    // The line comes with a leading LF and a title; neither may appear in the failure line, which
    // holds the address alone.
    QCOMPARE(youku::generateLine(site, QStringLiteral("\n第1集$") + address),
             kFailure + address + QStringLiteral("\r\n"));
}

void TestCollectors::outcomes()
{
    FakeSite site;
    // Bad input and a first fetch that fails start nothing.
    QCOMPARE(sina::collect(site, QStringLiteral("http://x/"), false, kBase).outcome, Outcome::NotStarted);
    // This address has the right form, so the album page is tried and refused; the one before is
    // rejected for its form.
    QCOMPARE(sina::collect(site, kBase + QStringLiteral("a/1.html"), false, kBase).outcome, Outcome::NotStarted);
    QCOMPARE(site56::collectAlbum(site, kBase + QStringLiteral("w29/album-aid-5.html"), true).outcome,
             Outcome::NotStarted);
    QCOMPARE(youku::collectList(site, QStringLiteral("http://x/"), true, kBase).outcome, Outcome::NotStarted);
    const tudou::Result t
        = tudou::collect(site, kBase + QStringLiteral("playlist/id/7/"), tudou::Order::Forward, kBase);
    QCOMPARE(t.outcome, Outcome::NotStarted);
    QCOMPARE(t.messages.texts.size(), 1);
    QVERIFY(t.messages.texts.front().startsWith(QStringLiteral("错误：读取数据失败-1\n")));
    // The last fetch shows the feed address built from the playlist's id 7.
    QCOMPARE(site.fetched.last(), kBase + QStringLiteral("playlist/rss.do?lid=7"));
    const youkufeed::Result f
        = youkufeed::collect(site, kBase + QStringLiteral("playlist_show/id_9.html"), youkufeed::Order::Reverse, kBase);
    QCOMPARE(f.outcome, Outcome::NotStarted);
    QCOMPARE(site.fetched.last(), kBase + QStringLiteral("playlist/rss/id/9"));

    // A feed in reverse: the lines come last item first; placing them is the window's.
    site.pages.insert(kBase + QStringLiteral("playlist/rss.do?lid=7"),
                      "<rss><channel><title>c</title><a/><b/>"
                      "<item><title>x</title><tudou:info code=\"X1\"/></item>"
                      "<item><title>y</title><tudou:info code=\"Y2\"/></item></channel></rss>");
    const tudou::Result back
        = tudou::collect(site, kBase + QStringLiteral("playlist/id/7/"), tudou::Order::Reverse, kBase);
    QCOMPARE(back.outcome, Outcome::Done);
    // Each line is title, "$" and code. The feed lists x before y, so reversed order puts y first
    // in both texts.
    QCOMPARE(back.episodeLines, QStringLiteral("y$Y2\r\nx$X1\r\n"));
    QCOMPARE(back.identifierLines, QStringLiteral("Y2\r\nX1\r\n"));
    const tudou::Result none
        = tudou::collect(site, kBase + QStringLiteral("playlist/id/7/"), tudou::Order::None, kBase);
    QCOMPARE(none.outcome, Outcome::Done);
    // With Order::None the run still counts as done, but makes no episode lines.
    QCOMPARE(none.episodeLines, QString());

    // Generators with nothing to do are done without touching the progress.
    RecordingHost progress;
    const bool &started = progress.startedCalled;
    // Text without a line break holds no finished line, so there is nothing to generate and
    // started() must not be called.
    QCOMPARE(youku::quickGenerate(QStringLiteral("no line break"), progress).outcome, Outcome::Done);
    QVERIFY(!started);
}

void TestCollectors::missingListPageBreaksOff_data()
{
    QTest::addColumn<QString>("collector");
    QTest::newRow("56") << QStringLiteral("56");
    QTest::newRow("sina") << QStringLiteral("sina");
    QTest::newRow("youku") << QStringLiteral("youku");
}

// A list page that cannot be fetched reads as a page without entries, so the other
// pages' lines stand; the outcome tells the caller that a page is missing.
void TestCollectors::missingListPageBreaksOff()
{
    QFETCH(QString, collector);
    // Running each collector with and without its second page shows that the missing page alone
    // changes the outcome. The counts 30, 20 and 50 are chosen against 25, 16 and 40 entries a
    // page, so each needs exactly two.
    for (const bool secondPageThere : {true, false}) {
        FakeSite site;
        Outcome outcome = Outcome::NotStarted;
        if (collector == QLatin1String("56")) {
            const QString page = kBase + QStringLiteral("w29/album-p-%1_aid-5.html");
            site.pages.insert(page.arg(1), gbk(QStringLiteral("<h2>专辑 (共30个)</h2>")));
            if (secondPageThere)
                site.pages.insert(page.arg(2), QByteArray());
            const site56::AlbumResult r
                = site56::collectAlbum(site, kBase + QStringLiteral("w29/album-aid-5.html"), false);
            outcome = r.outcome;
        } else if (collector == QLatin1String("sina")) {
            const QString album = kBase + QStringLiteral("a/77.html");
            site.pages.insert(album, gbk(QStringLiteral("<p>专辑 [共20个视频]</p>")));
            // The first listing is present in both rounds, so a break can come only from the
            // second.
            site.pages.insert(kBase + QStringLiteral("a/77/1/1.html"), QByteArray());
            if (secondPageThere)
                site.pages.insert(kBase + QStringLiteral("a/77/2/1.html"), QByteArray());
            outcome = sina::collect(site, album, false, kBase).outcome;
        } else {
            const QString page = kBase + QStringLiteral("playlist_show/id_9_orderby_9_page_%1.html");
            site.pages.insert(page.arg(1),
                              QStringLiteral("<li class=\"video\">视频：50</li><li class=\"play\">").toUtf8());
            if (secondPageThere)
                site.pages.insert(page.arg(2), QByteArray());
            outcome = youku::collectList(site, kBase + QStringLiteral("playlist_show/id_9.html"), false, kBase).outcome;
        }
        QCOMPARE(outcome, secondPageThere ? Outcome::Done : Outcome::BrokeOff);
    }
}

// The collectors need no window, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestCollectors)
#include "tst_collectors.moc"
