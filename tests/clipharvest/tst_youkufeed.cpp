// The Youku feed quick collector ("快速" with "正" or "反"), driven through the real
// window against a loopback server that serves the feed fixtures.
#include "settingsfile/settingsfile.h"
#include "clipharvest/form1.h"
#include "clipharvest/settings.h"
#include "uikit/control.h"
#include "uikit/messagebox.h"
#include "clipharvest/youkufeed.h"

#include "loopbackserver.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace clipharvest;

namespace {

// Expected Text22 lines for the three episodes of feed.xml: title, "$", player address, CR LF. The
// part between "sid/" and "/v.swf" is what collectThenQuickGenerate() later expects as the key, so
// for this line it is XMTEx.
const QString lineX = QStringLiteral("第1集 x$http://player.youku.com/player.php/sid/XMTEx/v.swf\r\n");
const QString lineY = QStringLiteral("第2集 y$http://player.youku.com/player.php/sid/XMjIy/v.swf\r\n");
const QString lineZ = QStringLiteral("第3集 z$http://player.youku.com/player.php/sid/XMzMz/v.swf\r\n");
// Put into Text22 before a run, so a result shows whether new lines went after it, in front of it,
// or nowhere.
const QString earlier = QStringLiteral("旧$http://p/sid/OLD/v.swf\r\n");

enum Choice { Forward, Reverse, Neither };

}  // namespace

// QTest::addColumn<Choice> and QFETCH carry the value in a QVariant, which needs this declaration.
// It has to stand at global scope and before the first use as a column type.
Q_DECLARE_METATYPE(Choice)

class TestYoukuFeed : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void collects_data();
    void collects();
    void enablesQuickGenerate();
    void shortFeedStopsAtTheShorterList();
    void failuresChangeNothing_data();
    void failuresChangeNothing();
    void collectThenQuickGenerate();

private:
    // Builds a new window on the Youku tab for each call, so box texts and button states don't
    // carry over between rows. Settings meant for the window must be in place before the call.
    std::unique_ptr<Form1> window();

    testsupport::LoopbackServer m_server;
    QStringList m_messages;
};

void TestYoukuFeed::initTestCase()
{
    const QString dir = QStringLiteral("clipharvest/fixtures/youku/");
    // The three feeds are served under different content types, and the tests expect the same
    // parsing whichever is sent. A list address ending in id_5.html leads to /playlist/rss/id/5
    // here.
    m_server.serveFile("/playlist/rss/id/903339", testsupport::fixture(dir + "feed.xml"), "text/plain");
    m_server.serveFile("/playlist/rss/id/5", testsupport::fixture(dir + "feed_short.xml"), "application/rss+xml");
    m_server.serveFile("/playlist/rss/id/6", testsupport::fixture(dir + "broken.xml"), "text/xml");
    QSettings ini(settingsfile::path(QStringLiteral("clipharvest")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("sites/youku"), m_server.base());
    // Writes the value to disk now, so that status() reports a failed write here instead of in
    // later tests.
    ini.sync();
    QCOMPARE(ini.status(), QSettings::NoError);
}

void TestYoukuFeed::init()
{
    m_messages.clear();
    // Message texts go into m_messages, where a test can compare them. The hook captures this, so
    // cleanup() takes it out again.
    uikit::setMessageHook([this](QWidget *, const QString &text, const QString &) { m_messages << text; });
    // collects() compares the whole request list, so requests from an earlier row must not remain.
    m_server.clearRequests();
}

void TestYoukuFeed::cleanup()
{
    uikit::setMessageHook({});
    // Qt Test runs this after each data row, even a failed one. Without it the unused port set by
    // the refused row would still apply to windows built afterwards.
    settingsfile::clearOverrides();
}

std::unique_ptr<Form1> TestYoukuFeed::window()
{
    auto w = std::make_unique<Form1>();
    uikit::control<QTabWidget>(w.get(), "SSTab1")->setCurrentIndex(Form1::TabYouku);
    return w;
}

void TestYoukuFeed::collects_data()
{
    QTest::addColumn<Choice>("choice");
    QTest::addColumn<QString>("text22");
    QTest::newRow("正 after the earlier text") << Forward << earlier + lineX + lineY + lineZ;
    // Episodes come out last first, and the whole block lands before the old text: z, y, x, then
    // the earlier line.
    QTest::newRow("反 in front of it") << Reverse << lineZ + lineY + lineX + earlier;
    // At start Option1 of the other tab is the selected one: no line goes anywhere.
    QTest::newRow("neither selected") << Neither << earlier;
}

void TestYoukuFeed::collects()
{
    QFETCH(Choice, choice);
    QFETCH(QString, text22);
    auto w = window();
    if (choice == Forward)
        uikit::control<QRadioButton>(w.get(), "Option3")->click();
    else if (choice == Reverse)
        uikit::control<QRadioButton>(w.get(), "Option4")->click();
    // Option1 sits on another tab but is exclusive with Option3 and Option4: clicking either one
    // unchecks it.
    QCOMPARE(uikit::control<QRadioButton>(w.get(), "Option1")->isChecked(), choice == Neither);
    uikit::control<uikit::TextBox>(w.get(), "Text22")->setText(earlier);
    uikit::control<QPushButton>(w.get(), "Command27")->click();
    QCOMPARE(m_messages, QStringList());
    // Text21 is left as the window fills it at start, and that address leads to list 903339. One
    // click makes exactly one request.
    QCOMPARE(m_server.targets(), QList<QByteArray>{"/playlist/rss/id/903339"});
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text22")->text(), text22);
    // The count is 3 in all rows, including the one where no line is written.
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text23")->text(), QStringLiteral("共抓取到3个视频"));
}

void TestYoukuFeed::enablesQuickGenerate()
{
    auto w = window();
    w->collectYoukuForward();  // the list collector enables "生成"
    QVERIFY(uikit::control<QPushButton>(w.get(), "Command24")->isEnabled());
    // The two generate buttons exclude each other: each collector enables its own and disables the
    // other's. Collecting a second time by list checks that the swap also works backwards.
    w->collectYoukuFeed();
    QVERIFY(!uikit::control<QPushButton>(w.get(), "Command24")->isEnabled());
    QVERIFY(uikit::control<QPushButton>(w.get(), "Command28")->isEnabled());
    w->collectYoukuForward();
    QVERIFY(uikit::control<QPushButton>(w.get(), "Command24")->isEnabled());
    QVERIFY(!uikit::control<QPushButton>(w.get(), "Command28")->isEnabled());
}

void TestYoukuFeed::shortFeedStopsAtTheShorterList()
{
    // Nine child nodes promise three items; only one has an enclosure.
    auto w = window();
    uikit::control<QRadioButton>(w.get(), "Option3")->click();
    uikit::control<uikit::TextBox>(w.get(), "Text21")
        ->setText(m_server.base() + QStringLiteral("playlist_show/id_5.html"));
    w->collectYoukuFeed();
    QCOMPARE(m_messages, QStringList());
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text22")->text(),
             QStringLiteral("第1集 x$http://p/sid/XA/v.swf\r\n"));
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text23")->text(),
             QStringLiteral("共抓取到3个视频"));  // the channel's own figure
}

void TestYoukuFeed::failuresChangeNothing_data()
{
    QTest::addColumn<QString>("address");  // "%1" is the loopback base
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("messageStart");
    QTest::newRow("broken feed") << QStringLiteral("%1playlist_show/id_6.html") << false
                                 << QStringLiteral("错误：读取数据失败");
    // Only the start of the message is compared. This row also pins the "-1" and the line break
    // after it, which the broken feed row leaves open.
    QTest::newRow("refused feed request")
        << QStringLiteral("%1playlist_show/id_903339.html") << true << QStringLiteral("错误：读取数据失败-1\n");
    QTest::newRow("no list prefix") << QStringLiteral("%1playlist/id_903339.html") << false
                                    << QStringLiteral("地址中没有");
}

void TestYoukuFeed::failuresChangeNothing()
{
    QFETCH(QString, address);
    QFETCH(bool, refused);
    QFETCH(QString, messageStart);
    const QString base = m_server.base();
    if (refused)
        settingsfile::setValueOverride(QStringLiteral("clipharvest"), QStringLiteral("sites/youku"),
                                       QStringLiteral("http://127.0.0.1:%1/").arg(testsupport::unusedPort()));
    auto w = window();
    uikit::control<QRadioButton>(w.get(), "Option4")->click();
    uikit::control<uikit::TextBox>(w.get(), "Text21")->setText(address.arg(refused ? w->settings().youku : base));
    uikit::control<uikit::TextBox>(w.get(), "Text22")->setText(earlier);
    // A count of 9 differs from the feed's 3, so any update of the box would show.
    uikit::control<uikit::TextBox>(w.get(), "Text23")->setText(QStringLiteral("共抓取到9个视频"));
    w->collectYoukuFeed();
    // Checking the size first also protects front() below, since a failed QCOMPARE leaves the
    // function.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.front().startsWith(messageStart), qPrintable(m_messages.front()));
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text22")->text(), earlier);
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text23")->text(), QStringLiteral("共抓取到9个视频"));
    QVERIFY(!uikit::control<QPushButton>(w.get(), "Command24")->isEnabled());  // the swap comes first
    QVERIFY(uikit::control<QPushButton>(w.get(), "Command28")->isEnabled());
}

void TestYoukuFeed::collectThenQuickGenerate()
{
    auto w = window();
    uikit::control<QRadioButton>(w.get(), "Option3")->click();
    w->collectYoukuFeed();
    // click() does nothing on a disabled button, so this step depends on collectYoukuFeed() having
    // enabled Command28.
    uikit::control<QPushButton>(w.get(), "Command28")->click();
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text24")->text(), QStringLiteral("XMTEx\r\nXMjIy\r\nXMzMz\r\n"));
    // Text12 gets the same keys as Text24 less the final character: the closing CR LF loses its LF
    // and the CR stays.
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text12")->text(), QStringLiteral("XMTEx\r\nXMjIy\r\nXMzMz\r"));
}

// The tests create widgets, so they need the QApplication this macro sets up; a guiless main would
// not do.
QTEST_MAIN(TestYoukuFeed)
#include "tst_youkufeed.moc"
