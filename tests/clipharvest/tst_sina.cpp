// The Sina album collector ("新浪博客"), driven through the real window against a
// loopback server that serves GBK fixture pages.
#include "settingsfile/settingsfile.h"
#include "clipharvest/form1.h"
#include "clipharvest/settings.h"
#include "clipharvest/sina.h"
#include "webreq/engine.h"
#include "uikit/control.h"
#include "uikit/messagebox.h"

#include "loopbackserver.h"

#include <QPushButton>
#include <QSettings>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace clipharvest;

namespace {

// Follows an album address to the text boxes: the album page gives a video count, the count gives
// the number of listing pages, and their entries become title$id lines in Text9 and bare ids in
// Text10. Text12 then receives Text10 without its last character. Most cases click or call a real
// Form1, while the parsing helpers and the message texts are tested directly. The server's routes
// are set once for the whole class, so a case that replaces one has to put it back; requests and
// messages are cleared before each row.
const QString lines9 = QStringLiteral("第一集 开始$1001&uid=77\r\n第二集$1002&uid=77\r\n第三集（完）$1003\r\n");
const QString lines10 = QStringLiteral("1001&uid=77\r\n1002&uid=77\r\n1003\r\n");
// The whole list is turned round, not each page by itself: 1003 comes from the second listing page
// and stands first.
const QString lines9Reversed = QStringLiteral("第三集（完）$1003\r\n第二集$1002&uid=77\r\n第一集 开始$1001&uid=77\r\n");
const QString lines10Reversed = QStringLiteral("1003\r\n1002&uid=77\r\n1001&uid=77\r\n");

// GBK is not among the encodings Qt lists in its own enum, so it is looked up by name and must be
// available in the Qt in use.
QByteArray gbk(const QString &text)
{
    QStringEncoder enc("GBK");
    return enc.encode(text);
}

}  // namespace

// Qt Test runs the private slots in the order declared here and feeds each one from the slot of
// the same name ending in _data. window() is outside the slots section, so it is not run as a
// test.
class TestSina : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void albumId_data();
    void albumId();
    void readEntry_data();
    void readEntry();
    void collects_data();
    void collects();
    void twoForwardRunsAppend();
    void pageCount_data();
    void pageCount();
    void failuresChangeNothing_data();
    void failuresChangeNothing();
    void messagesQuoteTheMarkersInForce_data();
    void messagesQuoteTheMarkersInForce();

private:
    std::unique_ptr<Form1> window();

    testsupport::LoopbackServer m_server;
    // Texts passed to the message hook since the last init(), in order. An empty list is how a
    // case shows that nothing was reported.
    QStringList m_messages;
};

void TestSina::initTestCase()
{
    const QString dir = QStringLiteral("clipharvest/fixtures/sina/");
    m_server.serveFile("/a/1215459.html", testsupport::fixture(dir + "album.html"));
    m_server.serveFile("/a/1215459/1/1.html", testsupport::fixture(dir + "list1.html"));
    m_server.serveFile("/a/1215459/2/1.html", testsupport::fixture(dir + "list2.html"));
    // The count pages differ in one point each: 500 has nothing between the markers, 501 a number
    // written in words, 502 no markers, 504 a huge number, and 503 the end marker ahead of the
    // start marker.
    m_server.serveBytes("/a/500.html", gbk(QStringLiteral("<p>专辑 [共个视频]</p>")));
    m_server.serveBytes("/a/501.html", gbk(QStringLiteral("<p>专辑 [共十二个视频]</p>")));
    m_server.serveBytes("/a/502.html", gbk(QStringLiteral("<p>专辑，没有视频数</p>")));
    m_server.serveBytes("/a/504.html", gbk(QStringLiteral("<p>专辑 [共99999999个视频]</p>")));
    m_server.serveBytes("/a/503.html", gbk(QStringLiteral("<p>个视频] 在前 [共3</p>")));
    // The site address must be in the file before the first window is built, since the form takes
    // its sample address from it. sync() writes at once, and the status afterwards tells whether
    // that worked.
    QSettings ini(settingsfile::path(QStringLiteral("clipharvest")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("sites/sina"), m_server.base());
    ini.sync();
    QCOMPARE(ini.status(), QSettings::NoError);
}

void TestSina::init()
{
    m_messages.clear();
    // The hook captures this object, so cleanup() takes it away again after each row.
    uikit::setMessageHook([this](QWidget *, const QString &text, const QString &) { m_messages << text; });
    // Only the request log is emptied. The routes from initTestCase() must stay, as later rows
    // still fetch them.
    m_server.clearRequests();
}

void TestSina::cleanup()
{
    uikit::setMessageHook({});
}

// Builds a new form for each call, so no text is carried over from an earlier row, and brings the
// Sina tab to the front before the case uses it.
std::unique_ptr<Form1> TestSina::window()
{
    auto w = std::make_unique<Form1>();
    uikit::control<QTabWidget>(w.get(), "SSTab1")->setCurrentIndex(Form1::TabSina);
    return w;
}

void TestSina::albumId_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("id");
    QTest::newRow("sample") << QStringLiteral("http://you.video.sina.com.cn/a/1215459.html")
                            << QStringLiteral("1215459");
    // Between the first and the second "/a/" stands "12.html15459"; without its ".html" that is
    // 1215459. The rest, "9.html", plays no part.
    QTest::newRow("up to the next /a/") << QStringLiteral("http://x/a/12.html15459/a/9.html")
                                        << QStringLiteral("1215459");
    // A missing marker gives an empty id and not an error. The collector reports it to the user,
    // as failuresChangeNothing() shows.
    QTest::newRow("no /a/") << QStringLiteral("http://x/b/1215459.html") << QString();
}

void TestSina::albumId()
{
    QFETCH(QString, address);
    QFETCH(QString, id);
    QCOMPARE(sina::albumId(address), id);
}

void TestSina::readEntry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    // The uid is carried along in the id as V&uid=U, the same shape as 1001&uid=77 in the
    // collected lines. An entry without a uid gives the bare vid.
    QTest::newRow("owner joined") << QStringLiteral(
        "<a class=\"playlist\" vid=\"V\" uid=\"U\" author=\"a\" title=\"T\" ")
                                  << QStringLiteral("V&uid=U") << QStringLiteral("T");
    QTest::newRow("no owner join") << QStringLiteral("<a class=\"playlist\" vid=\"V\" author=\"a\" title=\"T\" ")
                                   << QStringLiteral("V") << QStringLiteral("T");
    // The title attribute occurs twice, before and after the class. The later one counts, so "x"
    // is passed over.
    QTest::newRow("last title marker") << QStringLiteral(
        "title=\"x\" class=\"playlist\" vid=\"V\" author=\"a\" title=\"第二\" ")
                                       << QStringLiteral("V") << QStringLiteral("第二");
    // Without a title marker the position rule runs with t = 0: L - 8 characters from 7.
    QTest::newRow("no title marker") << QStringLiteral("0123456ABCDE..") << QString() << QStringLiteral("6ABCDE");
    // The row above has 14 characters, so 14 - 8 = 6 are taken from the seventh on, which gives
    // "6ABCDE". This entry has 6 characters, the length comes out as -2, and the title is empty.
    QTest::newRow("too short for a title") << QStringLiteral("\n<li> ") << QString() << QString();
}

void TestSina::readEntry()
{
    QFETCH(QString, entry);
    QFETCH(QString, id);
    QFETCH(QString, title);
    const sina::Entry e = sina::readEntry(entry);
    QCOMPARE(e.id, id);
    QCOMPARE(e.title, title);
}

// Forward runs add behind the text already in the boxes, reverse runs in front of it. Text9 and
// Text10 must grow at the same end, or their lines would no longer match.
void TestSina::collects_data()
{
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<QString>("after9");
    QTest::addColumn<QString>("after10");
    QTest::newRow("forward after earlier text")
        << false << QStringLiteral("旧$0\r\n") + lines9 << QStringLiteral("0\r\n") + lines10;
    // The last video of page 2 comes first.
    QTest::newRow("reverse in front of earlier text")
        << true << lines9Reversed + QStringLiteral("旧$0\r\n") << lines10Reversed + QStringLiteral("0\r\n");
}

void TestSina::collects()
{
    QFETCH(bool, reverse);
    QFETCH(QString, after9);
    QFETCH(QString, after10);
    auto w = window();
    // The form fills Text8 itself from the configured site, so this also proves that the window
    // read the settings file and will ask the loopback server.
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text8")->text(),
             m_server.base() + QStringLiteral("a/1215459.html"));  // the sample
    uikit::control<uikit::TextBox>(w.get(), "Text9")->setText(QStringLiteral("旧$0\r\n"));
    uikit::control<uikit::TextBox>(w.get(), "Text10")->setText(QStringLiteral("0\r\n"));
    (reverse ? uikit::control<QPushButton>(w.get(), "Command7") : uikit::control<QPushButton>(w.get(), "Command6"))
        ->click();
    QCOMPARE(m_messages, QStringList());
    // The order of requests is the same for both directions: album page, then listing 1, then
    // listing 2. A reverse run turns the collected entries and does not fetch the pages backwards.
    QCOMPARE(m_server.targets(), (QList<QByteArray>{"/a/1215459.html", "/a/1215459/1/1.html", "/a/1215459/2/1.html"}));
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text9")->text(), after9);
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text10")->text(), after10);
    // Only the final line feed is cut, so the text in Text12 still ends with a carriage return.
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text12")->text(), after10.chopped(1));
}

// The second run works in the same window and collects the same album, and its lines are added
// again: repeated ids are not filtered out.
void TestSina::twoForwardRunsAppend()
{
    auto w = window();
    w->collectSinaForward();
    w->collectSinaForward();
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text9")->text(), lines9 + lines9);
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text10")->text(), lines10 + lines10);
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text12")->text(), (lines10 + lines10).chopped(1));
}

// A listing page stands for 16 videos and a started page counts in full, so 16 gives 1 page and 17
// gives 2. A count of 0 still gives page 1. Blanks around the number are ignored: 35 is two full
// pages and 3 videos, hence 3 pages.
void TestSina::pageCount_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("pages");
    QTest::newRow("0") << QStringLiteral("0") << 1;
    QTest::newRow("16") << QStringLiteral("16") << 1;
    QTest::newRow("17") << QStringLiteral("17") << 2;
    QTest::newRow("32") << QStringLiteral("32") << 2;
    QTest::newRow("33") << QStringLiteral("33") << 3;
    QTest::newRow("spaces around") << QStringLiteral("  35 ") << 3;
}

void TestSina::pageCount()
{
    QFETCH(QString, count);
    QFETCH(int, pages);
    // Takes the place of the album page for this row, so that only the count varies while the
    // listing pages stay as they were.
    m_server.serveBytes("/a/1215459.html", gbk(QStringLiteral("<div>专辑 [共%1个视频]</div>").arg(count)));
    auto w = window();
    w->collectSinaForward();
    QCOMPARE(m_messages, QStringList());
    QList<QByteArray> expected{"/a/1215459.html"};
    // The count decides how many pages are asked for, not how many entries are kept: with a count
    // of 0, page 1 is still read and both its videos are listed.
    for (int p = 1; p <= pages; ++p)
        expected << "/a/1215459/" + QByteArray::number(p) + "/1.html";
    QCOMPARE(m_server.targets(), expected);
    // Pages 1 and 2 are served; a missing page 3 adds nothing and ends nothing early.
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text10")->text(),
             pages == 1 ? QStringLiteral("1001&uid=77\r\n1002&uid=77\r\n") : lines10);
    // Puts the usual album page back, since routes outlive the row and
    // messagesQuoteTheMarkersInForce() fetches this address later.
    m_server.serveFile("/a/1215459.html", testsupport::fixture(QStringLiteral("clipharvest/fixtures/sina/album.html")));
}

void TestSina::failuresChangeNothing_data()
{
    QTest::addColumn<QString>("address");  // "%1" is the loopback base
    QTest::addColumn<QString>("messageStart");
    QTest::newRow("address without /a/") << QStringLiteral("%1b/1215459.html") << QStringLiteral("专辑地址中没有“/a/”");
    // The port is filled in here, so no "%" is left and the test uses this address as it stands.
    QTest::newRow("album page unreachable")
        << QStringLiteral("http://127.0.0.1:%1/a/1215459.html").arg(testsupport::unusedPort())
        << QStringLiteral("无法打开专辑页面");
    QTest::newRow("count empty") << QStringLiteral("%1a/500.html")
                                 << QStringLiteral("专辑页面上的视频数不是有效的数字");
    QTest::newRow("count not a number") << QStringLiteral("%1a/501.html")
                                        << QStringLiteral("专辑页面上的视频数不是有效的数字");
    // The text is a proper number, but at 16 videos a page it would mean 6,250,000 listing pages.
    // It is refused with the same message as text that is no number.
    QTest::newRow("count beyond any album")
        << QStringLiteral("%1a/504.html") << QStringLiteral("专辑页面上的视频数不是有效的数字");
    QTest::newRow("count markers missing")
        << QStringLiteral("%1a/502.html") << QStringLiteral("专辑页面中找不到视频数");
    // Both markers are on the page, but the end stands before the start, which leaves no text
    // between them. The collector treats this as if they were missing.
    QTest::newRow("count markers reversed")
        << QStringLiteral("%1a/503.html") << QStringLiteral("专辑页面中找不到视频数");
}

void TestSina::failuresChangeNothing()
{
    QFETCH(QString, address);
    QFETCH(QString, messageStart);
    auto w = window();
    uikit::control<uikit::TextBox>(w.get(), "Text8")
        ->setText(address.contains(u'%') ? address.arg(m_server.base()) : address);
    uikit::control<uikit::TextBox>(w.get(), "Text9")->setText(QStringLiteral("旧$0\r\n"));
    uikit::control<uikit::TextBox>(w.get(), "Text10")->setText(QStringLiteral("0\r\n"));
    // A successful run would overwrite this box, so the old text shows that the hand-off did not
    // take place either.
    uikit::control<uikit::TextBox>(w.get(), "Text12")->setText(QStringLiteral("hand-off"));
    w->collectSinaReverse();
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.front().startsWith(messageStart), qPrintable(m_messages.front()));
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text9")->text(), QStringLiteral("旧$0\r\n"));
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text10")->text(), QStringLiteral("0\r\n"));
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text12")->text(), QStringLiteral("hand-off"));
    // Listing addresses end in a page number and "/1.html", as in /a/500/1/1.html. The album
    // address /a/500.html does not contain that, so it may appear.
    for (const QByteArray &t : m_server.targets())
        QVERIFY2(!t.contains("/1.html"), t.constData());  // no listing page fetched
}

void TestSina::messagesQuoteTheMarkersInForce_data()
{
    QTest::addColumn<QStringList>("overrides");  // key=value
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("message");
    QTest::newRow("default album marker") << QStringList() << QStringLiteral("http://x/b/1.html")
                                          << QStringLiteral("专辑地址中没有“/a/”，无法得到专辑编号。");
    // The address does contain "/a/", the default marker, and still fails, which shows that the
    // override replaces the default and is not tried beside it.
    QTest::newRow("renamed album marker")
        << QStringList{QStringLiteral("albumMark=/album/")} << QStringLiteral("http://x/a/1.html")
        << QStringLiteral("专辑地址中没有“/album/”，无法得到专辑编号。");
    QTest::newRow("default count markers") << QStringList() << QStringLiteral("{S}a/502.html")
                                           << QStringLiteral("专辑页面中找不到视频数（“[共”……“个视频]”）。");
    // The page served here is the good album page. It fails only because the renamed markers are
    // not on it.
    QTest::newRow("renamed count markers")
        << QStringList{QStringLiteral("countStart=(总"), QStringLiteral("countEnd=段)")}
        << QStringLiteral("{S}a/1215459.html") << QStringLiteral("专辑页面中找不到视频数（“(总”……“段)”）。");
}

// A message that names a marker names the one the collector looked for.
void TestSina::messagesQuoteTheMarkersInForce()
{
    QFETCH(QStringList, overrides);
    QFETCH(QString, address);
    QFETCH(QString, message);
    // The text before the first "=" is the key and everything after it the value, so a marker may
    // itself contain "=". "countStart=(总" sets markers.sina/countStart.
    for (const QString &o : overrides)
        settingsfile::setValueOverride(QStringLiteral("clipharvest"),
                                       QStringLiteral("markers.sina/") + o.section(u'=', 0, 0), o.section(u'=', 1));
    // QCOMPARE leaves the function when it fails, so the overrides are cleared in a destructor.
    // Otherwise the next row, which may expect the default markers, would run with these.
    struct Clear {
        ~Clear() { settingsfile::clearOverrides(); }
    } clear;
    webreq::Engine fetcher = webreq::Engine::tabbed(webreq::NetworkSettings{1, 0, 0});
    const sina::Result r = sina::collect(fetcher, QString(address).replace(QStringLiteral("{S}"), m_server.base()),
                                         false, m_server.base());
    // The whole list is compared, so the message must match to the last character and be the only
    // one.
    QCOMPARE(r.messages.texts, QStringList{message});
}

QTEST_MAIN(TestSina)
#include "tst_sina.moc"
