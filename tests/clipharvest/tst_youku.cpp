// The Youku list collector ("正序", "反序") and the generators ("生成", "快速生成"),
// driven through the real window against a loopback server with UTF-8 list pages
// and episode pages.
#include "settingsfile/settingsfile.h"
#include "clipharvest/form1.h"
#include "clipharvest/settings.h"
#include "uikit/control.h"
#include "uikit/messagebox.h"
#include "clipharvest/youku.h"

#include "loopbackserver.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace clipharvest;

namespace {

// The lines as the collector writes them: title, "$", address and CR LF. The title of lineB
// contains a "$" with spaces of its own, so it shows that titles are copied as they are, without
// escaping the separator.
const QString lineA = QStringLiteral("第1集$http://v.youku.com/v_show/id_a.html\r\n");
const QString lineB = QStringLiteral("第2集 $ 特别$http://v.youku.com/v_show/id_b.html\r\n");
const QString lineC = QStringLiteral("第3集$http://v.youku.com/v_show/id_c.html\r\n");
const QString lineD = QStringLiteral("第4集$http://v.youku.com/v_show/id_d.html\r\n");
const QByteArray page1 = "/playlist_show/id_903339_orderby_9_page_1.html";
const QByteArray page2 = "/playlist_show/id_903339_orderby_9_page_2.html";

// List page 1 stating a count; without closeLi the count runs up to the next marker.
QByteArray countPage(const QString &count, bool closeLi = true)
{
    return (QStringLiteral("<ul><li class=\"video\">视频：%1%2<li class=\"play\">播放：9</li></ul>")
                .arg(count, closeLi ? QStringLiteral("</li>") : QString())
            + QStringLiteral(
                "<li class=\"plists\"><a href=\"http://v/1\" target=\"_blank\" title=\"一\"><img></a></li>"))
        .toUtf8();
}

}  // namespace

// The server and the list of messages are shared by the tests, while each test builds its own
// window. A test that changes a served page therefore has to put it back, and init() empties what
// the previous test recorded.
class TestYouku : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void playlistId_data();
    void playlistId();
    void collects_data();
    void collects();
    void pageCount_data();
    void pageCount();
    void listFailures_data();
    void listFailures();
    void generatorsStartDisabled();

    void generate();
    void generateTwiceAppends();
    void generateEdgeEntries_data();
    void generateEdgeEntries();
    void quickGenerate_data();
    void quickGenerate();
    void noEntryLeavesTheBar();

private:
    std::unique_ptr<Form1> window();

    testsupport::LoopbackServer m_server;
    QStringList m_messages;
};

void TestYouku::initTestCase()
{
    const QString dir = QStringLiteral("clipharvest/fixtures/youku/");
    m_server.serveFile(page1, testsupport::fixture(dir + "list1.html"));
    m_server.serveFile(page2, testsupport::fixture(dir + "list2.html"));
    m_server.serveFile("/v_show/id_a.html", testsupport::fixture(dir + "episode_a.html"));
    m_server.serveFile("/v_show/id_gone.html", testsupport::fixture(dir + "episode_noauto.html"));
    m_server.serveFile("/v_show/id_odd.html", testsupport::fixture(dir + "episode_nomarkers.html"));
    // The site address is written to the settings before the first window is made, so the sample
    // address and the list pages lead to the loopback server. sync() forces the value to disk,
    // where another QSettings or reader of the file can find it.
    QSettings ini(settingsfile::path(QStringLiteral("clipharvest")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("sites/youku"), m_server.base());
    ini.sync();
    QCOMPARE(ini.status(), QSettings::NoError);
}

void TestYouku::init()
{
    m_messages.clear();
    // The hook records the text of a message in place of a box that would wait for a click and
    // hang the test. Clearing the requests here lets targets() be compared with the full list of a
    // single test.
    uikit::setMessageHook([this](QWidget *, const QString &text, const QString &) { m_messages << text; });
    m_server.clearRequests();
}

void TestYouku::cleanup()
{
    // The hook holds a pointer to this object, so it is taken out again once the test is over.
    uikit::setMessageHook({});
}

std::unique_ptr<Form1> TestYouku::window()
{
    // The caller owns the window, and the controls looked up in it are valid only while it lives.
    // Tests keep it in a local variable for that reason.
    auto w = std::make_unique<Form1>();
    uikit::control<QTabWidget>(w.get(), "SSTab1")->setCurrentIndex(Form1::TabYouku);
    return w;
}

void TestYouku::playlistId_data()
{
    const QString base = QStringLiteral("http://www.youku.com/");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("id");
    QTest::newRow("sample") << base + "playlist_show/id_903339.html" << QStringLiteral("903339");
    // The id is everything between the prefix and ".html", so an address copied from a later list
    // page gives the order and page number as part of it.
    QTest::newRow("page in the address") << base + "playlist_show/id_903339_orderby_9_page_2.html"
                                         << QStringLiteral("903339_orderby_9_page_2");
    // With two addresses run together, the first one counts: what follows the first prefix ends at
    // the second, and ".html" is then left out, which gives 12.
    QTest::newRow("up to the next prefix")
        << base + "playlist_show/id_12.html" + base + "playlist_show/id_9" << QStringLiteral("12");
    QTest::newRow("prefix compared with case")
        << QStringLiteral("http://www.youku.com/Playlist_show/id_1.html") << QString();
}

void TestYouku::playlistId()
{
    QFETCH(QString, address);
    QFETCH(QString, id);
    const QString base = QStringLiteral("http://www.youku.com/");
    // The two functions must agree: the prefix is reported as present exactly in the rows that
    // give an id.
    QCOMPARE(youku::hasListPrefix(address, base), !id.isEmpty());
    QCOMPARE(youku::playlistId(address, base), id);
}

void TestYouku::collects_data()
{
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<QString>("text22");
    QTest::newRow("正序") << false << lineA + lineB + lineC + lineD;
    // The reverse order applies to the whole list over both pages, from line D back to line A, and
    // not to each page by itself.
    QTest::newRow("反序") << true << lineD + lineC + lineB + lineA;
}

void TestYouku::collects()
{
    QFETCH(bool, reverse);
    QFETCH(QString, text22);
    auto w = window();
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text21")->text(),
             m_server.base() + QStringLiteral("playlist_show/id_903339.html"));  // the sample
    // Text22 is filled with old content to show that collecting replaces it, and Text24 to show
    // that the earlier results are left alone.
    uikit::control<uikit::TextBox>(w.get(), "Text22")->setText(QStringLiteral("replaced\r\n"));
    uikit::control<uikit::TextBox>(w.get(), "Text24")->setText(QStringLiteral("kept\r\n"));
    (reverse ? uikit::control<QPushButton>(w.get(), "Command23") : uikit::control<QPushButton>(w.get(), "Command20"))
        ->click();
    QCOMPARE(m_messages, QStringList());
    // Page 1 is asked for once to read the stated count and again as the first page of the loop.
    // The count of 41 at 40 videos a page makes two pages.
    QCOMPARE(m_server.targets(), (QList<QByteArray>{page1, page1, page2}));  // page 1 twice
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text22")->text(),
             text22);  // the item without "\"><img" is skipped
    // The message repeats the count that the page states, 41, and not the four lines that were
    // collected.
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text23")->text(), QStringLiteral("共抓取到41个视频"));
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text24")->text(), QStringLiteral("kept\r\n"));
    QVERIFY(uikit::control<QPushButton>(w.get(), "Command24")->isEnabled());
    QVERIFY(!uikit::control<QPushButton>(w.get(), "Command28")->isEnabled());
}

void TestYouku::pageCount_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("closeLi");
    QTest::addColumn<QString>("message");
    // Pages hold 40 videos and the division rounds up, with at least one page: 0 and 40 give 1, 41
    // and 80 give 2, 81 gives 3.
    QTest::newRow("0") << QStringLiteral("0") << 1 << true << QStringLiteral("共抓取到0个视频");
    QTest::newRow("40") << QStringLiteral("40") << 1 << true << QStringLiteral("共抓取到40个视频");
    QTest::newRow("41") << QStringLiteral("41") << 2 << true << QStringLiteral("共抓取到41个视频");
    QTest::newRow("80") << QStringLiteral("80") << 2 << true << QStringLiteral("共抓取到80个视频");
    QTest::newRow("81") << QStringLiteral("81") << 3 << true << QStringLiteral("共抓取到81个视频");
    // Without a closing tag the count runs on to the play marker, and the spaces on both sides of
    // the 7 are trimmed. In the next row the trimmed text is "7 </li>", so the cut leaves "7 " and
    // the message shows the space, while the number still reads as 7.
    QTest::newRow("spaces around") << QStringLiteral("   7   ") << 1 << false << QStringLiteral("共抓取到7个视频");
    // The spaces go before the cut at "</li>", so those in front of it stay.
    QTest::newRow("spaces before the count stop")
        << QStringLiteral(" 7 ") << 1 << true << QStringLiteral("共抓取到7 个视频");
    // Three characters follow the start marker before the count; "视频：" are those.
    QTest::newRow("cut at the count stop")
        << QStringLiteral("12</li><li>more") << 1 << true << QStringLiteral("共抓取到12个视频");
}

void TestYouku::pageCount()
{
    QFETCH(QString, count);
    QFETCH(int, pages);
    QFETCH(bool, closeLi);
    QFETCH(QString, message);
    // The page made for this row takes the place of the fixture. For the row of three pages the
    // server has nothing registered under page 3, and the run must still end without a message.
    m_server.serveBytes(page1, countPage(count, closeLi));
    auto w = window();
    w->collectYoukuForward();
    QCOMPARE(m_messages, QStringList());
    // The first request reads the count; the loop then adds pages 1 to n. For n = 2 the list is
    // page 1, page 1, page 2.
    QList<QByteArray> expected{page1};
    for (int n = 1; n <= pages; ++n)
        expected << "/playlist_show/id_903339_orderby_9_page_" + QByteArray::number(n) + ".html";
    QCOMPARE(m_server.targets(), expected);
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text23")->text(), message);
    // Only the beginning is compared, because rows with more than one page also collect the
    // entries of the page 2 fixture.
    QVERIFY(uikit::control<uikit::TextBox>(w.get(), "Text22")->text().startsWith(QStringLiteral("一$http://v/1\r\n")));
    // The server outlives this row, and later tests ask for the same address and expect the
    // fixture.
    m_server.serveFile(page1, testsupport::fixture(QStringLiteral("clipharvest/fixtures/youku/list1.html")));
}

void TestYouku::listFailures_data()
{
    // Each row fails at a later step: the address, the two markers, their order, the number, and
    // last its size. At 40 a page the largest count here, 99999999, would mean 2,500,000 list
    // pages.
    QTest::addColumn<QString>("address");  // "%1" is the loopback base
    QTest::addColumn<QByteArray>("firstPage");
    QTest::addColumn<QString>("messageStart");
    QTest::newRow("no list prefix") << QStringLiteral("%1playlist/id_903339.html") << QByteArray()
                                    << QStringLiteral("地址中没有");
    QTest::newRow("count markers missing")
        << QStringLiteral("%1playlist_show/id_903339.html") << QByteArray("<html>no count</html>")
        << QStringLiteral("第1页中找不到视频数");
    // Both markers are present, but the play marker stands before the video marker. There is no
    // text between start and end, so this is reported like a missing marker.
    QTest::newRow("count markers reversed") << QStringLiteral("%1playlist_show/id_903339.html")
                                            << QByteArray("<li class=\"play\">1</li><li class=\"video\">abc: 3</li>")
                                            << QStringLiteral("第1页中找不到视频数");
    QTest::newRow("count not a number") << QStringLiteral("%1playlist_show/id_903339.html")
                                        << countPage(QStringLiteral("很多"))
                                        << QStringLiteral("第1页上的视频数不是有效的数字");
    // Taking such a count would mean fetching list pages for hours.
    QTest::newRow("count beyond any play list")
        << QStringLiteral("%1playlist_show/id_903339.html") << countPage(QStringLiteral("99999999"))
        << QStringLiteral("第1页上的视频数不是有效的数字");
}

void TestYouku::listFailures()
{
    QFETCH(QString, address);
    QFETCH(QByteArray, firstPage);
    QFETCH(QString, messageStart);
    // A row without a page of its own leaves the fixture in place. It fails on the address, before
    // any page is needed.
    if (!firstPage.isEmpty())
        m_server.serveBytes(page1, firstPage);
    auto w = window();
    uikit::control<uikit::TextBox>(w.get(), "Text21")->setText(address.arg(m_server.base()));
    // The list and the count message of an earlier run are set up first, because a failed run must
    // leave them as they were. The checks below compare them unchanged.
    uikit::control<uikit::TextBox>(w.get(), "Text22")->setText(QStringLiteral("old\r\n"));
    uikit::control<uikit::TextBox>(w.get(), "Text23")->setText(QStringLiteral("共抓取到2个视频"));
    w->collectYoukuReverse();
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.front().startsWith(messageStart), qPrintable(m_messages.front()));
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text22")->text(), QStringLiteral("old\r\n"));
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text23")->text(), QStringLiteral("共抓取到2个视频"));
    QVERIFY(uikit::control<QPushButton>(w.get(), "Command24")->isEnabled());  // enabled before anything is fetched
    QVERIFY(!uikit::control<QPushButton>(w.get(), "Command28")->isEnabled());
    // A bad address costs no request, and the other rows stop after the one for page 1, so no list
    // page is fetched once the count is known to be unusable.
    QVERIFY(m_server.targets().size() <= 1);
    m_server.serveFile(page1, testsupport::fixture(QStringLiteral("clipharvest/fixtures/youku/list1.html")));
}

void TestYouku::generatorsStartDisabled()
{
    // Clearing is tried in both states: Command24 stays disabled before a collection and stays
    // enabled after one. Command28 is disabled throughout, also after collecting.
    auto w = window();
    QVERIFY(!uikit::control<QPushButton>(w.get(), "Command24")->isEnabled());
    QVERIFY(!uikit::control<QPushButton>(w.get(), "Command28")->isEnabled());
    w->clearYouku();  // the clear command leaves them alone
    QVERIFY(!uikit::control<QPushButton>(w.get(), "Command24")->isEnabled());
    w->collectYoukuForward();
    w->clearYouku();
    QVERIFY(uikit::control<QPushButton>(w.get(), "Command24")->isEnabled());
    QVERIFY(!uikit::control<QPushButton>(w.get(), "Command28")->isEnabled());
}

void TestYouku::generate()
{
    auto w = window();
    const QString b = m_server.base();
    uikit::control<uikit::TextBox>(w.get(), "Text22")
        ->setText(QStringLiteral("第1集$%1v_show/id_a.html\r\n已删$%1v_show/id_gone.html\r\n").arg(b));
    // click() does nothing on a disabled button, and without a collection Command24 starts
    // disabled.
    uikit::control<QPushButton>(w.get(), "Command24")->setEnabled(true);
    uikit::control<QPushButton>(w.get(), "Command24")->click();
    QCOMPARE(m_server.targets(), (QList<QByteArray>{"/v_show/id_a.html", "/v_show/id_gone.html"}));
    // A found id is written in quotes. A page without the expected marker gives a failure line
    // with its address in the same position, so the lines of the result match the entries one to
    // one.
    const QString expected
        = QStringLiteral("\"XMTIzNDU2\"\r\n分析失败，打开地址手动查看－%1v_show/id_gone.html\r\n").arg(b);
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text24")->text(), expected);
    // The count and the bar include the entry that failed: two entries were handled, although one
    // id was found.
    QCOMPARE(uikit::control<QLabel>(w.get(), "Label18")->text(), QStringLiteral("2个!"));
    QCOMPARE(uikit::control<QProgressBar>(w.get(), "ProgressBar1")->maximum(), 2);
    QCOMPARE(uikit::control<QProgressBar>(w.get(), "ProgressBar1")->value(), 2);
    // Text12 gets the content of Text24 without its last character. That removes the line feed but
    // leaves the carriage return, so the text ends in "\r".
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text12")->text(), expected.chopped(1));
}

void TestYouku::generateTwiceAppends()
{
    auto w = window();
    uikit::control<uikit::TextBox>(w.get(), "Text22")
        ->setText(QStringLiteral("第1集$%1v_show/id_a.html\r\n").arg(m_server.base()));
    // Text24 grows with each run, while the label starts again at 1. Text12 is copied from the
    // whole of Text24, so after the second run it holds the results of both.
    w->generateYoukuIds();
    w->generateYoukuIds();
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text24")->text(),
             QStringLiteral("\"XMTIzNDU2\"\r\n\"XMTIzNDU2\"\r\n"));
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text12")->text(),
             QStringLiteral("\"XMTIzNDU2\"\r\n\"XMTIzNDU2\"\r"));
    QCOMPARE(uikit::control<QLabel>(w.get(), "Label18")->text(), QStringLiteral("1个!"));  // counts from 1 again
}

void TestYouku::generateEdgeEntries_data()
{
    QTest::addColumn<QString>("text22");  // "%1" is the loopback base
    QTest::addColumn<QString>("text24");
    const QString fail = QStringLiteral("分析失败，打开地址手动查看－");
    // The entry is split at "$" and the second part is taken, so "尾" after the address does no
    // harm. A "$" inside the title would move the address out of that part.
    QTest::newRow("title with $: the address is the part after the first $")
        << QStringLiteral("甲$%1v_show/id_a.html$尾\r\n") << QStringLiteral("\"XMTIzNDU2\"\r\n");
    // "#" separates entries just as a line end does. The line becomes two entries: "上", which has
    // no address and gives a failure line with its own text, and "下" with a good address.
    QTest::newRow("title with #: the front half has no $")
        << QStringLiteral("上#下$%1v_show/id_a.html\r\n") << fail + QStringLiteral("上\r\n\"XMTIzNDU2\"\r\n");
    // An empty line counts as an entry. It has no address, so its failure line ends right after
    // the dash.
    QTest::newRow("empty line") << QStringLiteral("\r\n甲$%1v_show/id_a.html\r\n")
                                << fail + QStringLiteral("\r\n\"XMTIzNDU2\"\r\n");
    // One form of failure line whichever step failed: the page address alone.
    QTest::newRow("isAutoPlay without VideoIDS")
        << QStringLiteral("怪$%1v_show/id_odd.html\r\n") << fail + QStringLiteral("%1v_show/id_odd.html\r\n");
    QTest::newRow("only http and https are fetched")
        << QStringLiteral("本地$file:///etc/hostname\r\n") << fail + QStringLiteral("file:///etc/hostname\r\n");
    QTest::newRow("page not served") << QStringLiteral("无$%1v_show/none.html\r\n")
                                     << fail + QStringLiteral("%1v_show/none.html\r\n");
    // An entry needs its line end. "乙$x" has none and leaves no trace, not even a failure line.
    QTest::newRow("text after the last line is no entry")
        << QStringLiteral("甲$%1v_show/id_a.html\r\n乙$x") << QStringLiteral("\"XMTIzNDU2\"\r\n");
}

void TestYouku::generateEdgeEntries()
{
    QFETCH(QString, text22);
    QFETCH(QString, text24);
    auto w = window();
    // The loopback base is put in when the test runs. A row whose expected text has no "%1" passes
    // through arg() unchanged, with a warning from Qt in the log.
    uikit::control<uikit::TextBox>(w.get(), "Text22")->setText(text22.arg(m_server.base()));
    w->generateYoukuIds();
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text24")->text(), text24.arg(m_server.base()));
}

void TestYouku::quickGenerate_data()
{
    QTest::addColumn<QString>("text22");
    QTest::addColumn<QString>("text24");
    // The id is what follows "sid/": XMTEx without the "/v.swf" behind it, and XMjIy up to the end
    // of the line. In the third address the text stops at the second "sid/", which leaves "A/"
    // with its slash.
    QTest::newRow("player addresses") << QStringLiteral("第1集 x$http://player.youku.com/player.php/sid/XMTEx/v.swf\r\n"
                                                        "第2集$http://p/sid/XMjIy\r\n"
                                                        "第3集$http://p/sid/A/sid/B/v.swf\r\n")
                                      << QStringLiteral("XMTEx\r\nXMjIy\r\nA/\r\n");
    // An entry without "sid/" passes its address part through, and one without "$" passes through
    // whole. The quick way writes no failure lines, unlike the generator that fetches the pages.
    QTest::newRow("no sid/: the address part unchanged")
        << QStringLiteral("第1集$http://v.youku.com/v_show/id_a.html\r\n无地址\r\n")
        << QStringLiteral("http://v.youku.com/v_show/id_a.html\r\n无地址\r\n");
}

void TestYouku::quickGenerate()
{
    QFETCH(QString, text22);
    QFETCH(QString, text24);
    auto w = window();
    uikit::control<uikit::TextBox>(w.get(), "Text22")->setText(text22);
    // The line already in Text24 shows that the quick generator appends. It is not counted below:
    // the label and the bar follow the entries of Text22.
    uikit::control<uikit::TextBox>(w.get(), "Text24")->setText(QStringLiteral("前\r\n"));
    w->quickGenerateYoukuIds();
    QVERIFY(m_server.targets().isEmpty());  // nothing fetched
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text24")->text(), QStringLiteral("前\r\n") + text24);
    // Each entry ends in one carriage return, so counting those gives the number of entries: 3 for
    // the first row and 2 for the second.
    const int lines = int(text22.count(u'\r'));
    QCOMPARE(uikit::control<QLabel>(w.get(), "Label18")->text(), QString::number(lines) + QStringLiteral("个!"));
    QCOMPARE(uikit::control<QProgressBar>(w.get(), "ProgressBar1")->maximum(), lines);
    QCOMPARE(uikit::control<QProgressBar>(w.get(), "ProgressBar1")->value(), lines);
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text12")->text(), (QStringLiteral("前\r\n") + text24).chopped(1));
}

void TestYouku::noEntryLeavesTheBar()
{
    // The first run leaves the bar at 1 of 1 and the label at 1. The text without a line break
    // then holds no entry, so neither generator resets them; a maximum of 0 would make a
    // QProgressBar show a busy indicator.
    auto w = window();
    uikit::control<uikit::TextBox>(w.get(), "Text22")->setText(QStringLiteral("a$sid/X/v.swf\r\n"));
    w->quickGenerateYoukuIds();
    uikit::control<uikit::TextBox>(w.get(), "Text22")->setText(QStringLiteral("no line break"));
    uikit::control<uikit::TextBox>(w.get(), "Text24")->setText(QStringLiteral("kept\r\n"));
    w->quickGenerateYoukuIds();
    w->generateYoukuIds();
    QVERIFY(m_server.targets().isEmpty());
    QCOMPARE(uikit::control<QProgressBar>(w.get(), "ProgressBar1")->maximum(), 1);
    QCOMPARE(uikit::control<QProgressBar>(w.get(), "ProgressBar1")->value(), 1);
    QCOMPARE(uikit::control<QLabel>(w.get(), "Label18")->text(), QStringLiteral("1个!"));
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text24")->text(), QStringLiteral("kept\r\n"));
    // Text12 is still refreshed from Text24 when there is no entry, again without the last
    // character.
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text12")->text(), QStringLiteral("kept\r"));
}

// The tests build real windows, which need a QApplication and a platform plugin, so the variant
// without a GUI would not do here.
QTEST_MAIN(TestYouku)
#include "tst_youku.moc"
