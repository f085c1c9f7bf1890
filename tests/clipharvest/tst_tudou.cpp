// The Tudou play-list collector ("豆单助手"), driven through the real window against
// a loopback server that serves the feed fixtures.
#include "settingsfile/settingsfile.h"
#include "clipharvest/form1.h"
#include "clipharvest/settings.h"
#include "clipharvest/tudou.h"
#include "uikit/control.h"
#include "uikit/messagebox.h"

#include "loopbackserver.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QSettings>
#include <QTest>

#include <memory>

using namespace clipharvest;

namespace {

// Each expected line is a title, a "$" and the item's key, closed by CR LF; these are the lines
// for Text6, and feedLines7 holds the bare keys for Text7. The titles carry "&" and "<完>" on
// purpose: XML text outside CDATA cannot hold them bare, so the comparison shows that titles
// arrive unescaped.
const QString feedLines6 = QStringLiteral("第1集 开始$aBc1\r\n第2集 & 续$dEf2\r\n第3集 <完>$gHi3\r\n");
const QString feedLines7 = QStringLiteral("aBc1\r\ndEf2\r\ngHi3\r\n");
// Whole lines change places while each keeps its own CR LF, so these can be joined with other text
// at either end without a missing or doubled break.
const QString feedLines6Reversed = QStringLiteral("第3集 <完>$gHi3\r\n第2集 & 续$dEf2\r\n第1集 开始$aBc1\r\n");
const QString feedLines7Reversed = QStringLiteral("gHi3\r\ndEf2\r\naBc1\r\n");

}  // namespace

// The loopback server and the settings file are shared by all tests, while each test builds its
// own form through window(). Messages reported by the form land in m_messages through the hook
// that init() installs, so a test can tell a quiet run from a failed one.
class TestTudou : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void playlistId_data();
    void playlistId();
    void collects_data();
    void collects();
    void twoForwardRunsAppend();
    void otherGroupSelectedAddsNoLineButRefillsText12();
    void shortChannelGivesNoLines();
    void fewerInfoElementsStopTheList();
    void failuresChangeNothing_data();
    void failuresChangeNothing();

private:
    std::unique_ptr<Form1> window();

    testsupport::LoopbackServer m_server;
    QStringList m_messages;
};

// Runs once, before any form exists. The server's base address must be in the settings file by
// then, because both the sample address in Text5 and the feed request are expected to point there.
void TestTudou::initTestCase()
{
    m_server.serveFile("/playlist/rss.do?lid=1608305", testsupport::fixture("clipharvest/fixtures/tudou/playlist.xml"),
                       "text/html");  // not an XML content type: parsed all the same
    // The lid selects the feed case: 2 belongs to shortChannelGivesNoLines, 3 to
    // fewerInfoElementsStopTheList and 9 to the "broken feed" row. An id changed here must be
    // changed in the playlist address used there as well.
    m_server.serveFile("/playlist/rss.do?lid=2", testsupport::fixture("clipharvest/fixtures/tudou/short.xml"),
                       "text/xml");
    m_server.serveFile("/playlist/rss.do?lid=3", testsupport::fixture("clipharvest/fixtures/tudou/fewinfo.xml"),
                       "text/xml");
    m_server.serveFile("/playlist/rss.do?lid=9", testsupport::fixture("clipharvest/fixtures/tudou/broken.xml"),
                       "text/xml");
    QSettings ini(settingsfile::path(QStringLiteral("clipharvest")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("sites/tudou"), m_server.base());
    // QSettings buffers its writes and reports a failed one only through status(), so the sync and
    // the check below keep later tests from running against other addresses.
    ini.sync();
    QCOMPARE(ini.status(), QSettings::NoError);
}

// Qt Test calls this before every test function and every data row, so messages and requests
// counted in a test are its own.
void TestTudou::init()
{
    m_messages.clear();
    // Only the message text is kept; the other two arguments are ignored. The lambda captures
    // this, so cleanup() takes the hook out again.
    uikit::setMessageHook([this](QWidget *, const QString &text, const QString &) { m_messages << text; });
    m_server.clearRequests();
}

// Called after each row, failed ones included. Without clearOverrides() the unused port set for
// the refused request would still be in force for the next row.
void TestTudou::cleanup()
{
    uikit::setMessageHook({});
    settingsfile::clearOverrides();
}

// The form is not shown: the tests call its methods and use click(), which need no visible window.
// The caller owns the form, and it is destroyed when the test function ends.
std::unique_ptr<Form1> TestTudou::window()
{
    auto w = std::make_unique<Form1>();
    uikit::control<QTabWidget>(w.get(), "SSTab1")->setCurrentIndex(Form1::TabTudou);
    return w;
}

void TestTudou::playlistId_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("id");
    QTest::newRow("sample") << QStringLiteral("http://www.tudou.com/playlist/id/1608305/") << QStringLiteral("1608305");
    QTest::newRow("without final slash") << QStringLiteral("http://www.tudou.com/playlist/id/1608305")
                                         << QStringLiteral("1608305");
    // Only the part between the first and the second "/id/" counts, and slashes inside it are
    // dropped: "16/08305" becomes "1608305", and the 77 is ignored.
    QTest::newRow("up to the next /id/") << QStringLiteral("http://x/id/16/08305/id/77/") << QStringLiteral("1608305");
    // A null and an empty QString compare equal, so either result passes this row.
    QTest::newRow("no /id/") << QStringLiteral("http://www.tudou.com/playlist/1608305/") << QString();
}

void TestTudou::playlistId()
{
    QFETCH(QString, address);
    QFETCH(QString, id);
    QCOMPARE(tudou::playlistId(address), id);
}

// Forward lines go behind what the boxes already hold, reversed lines go in front of it. The
// before and after columns give the complete text of Text6 and Text7, so lost earlier text fails
// as well.
void TestTudou::collects_data()
{
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<QString>("before6");
    QTest::addColumn<QString>("before7");
    QTest::addColumn<QString>("after6");
    QTest::addColumn<QString>("after7");
    QTest::newRow("forward") << false << QString() << QString() << feedLines6 << feedLines7;
    QTest::newRow("forward after earlier text")
        << false << QStringLiteral("旧$old\r\n") << QStringLiteral("old\r\n")
        << QStringLiteral("旧$old\r\n") + feedLines6 << QStringLiteral("old\r\n") + feedLines7;
    // The result is what inserting each item at the very front in feed order would give: item 1,
    // then 2 before it, then 3 before both, with the old line last.
    QTest::newRow("reverse in front of earlier text")
        << true << QStringLiteral("旧$old\r\n") << QStringLiteral("old\r\n")
        << feedLines6Reversed + QStringLiteral("旧$old\r\n") << feedLines7Reversed + QStringLiteral("old\r\n");
}

void TestTudou::collects()
{
    QFETCH(bool, reverse);
    QFETCH(QString, before6);
    QFETCH(QString, before7);
    QFETCH(QString, after6);
    QFETCH(QString, after7);
    auto w = window();
    // Text5 is left as the form filled it, so this also ties the sample address to the configured
    // base; its id 1608305 is the lid expected in the request below.
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text5")->text(),
             m_server.base() + QStringLiteral("playlist/id/1608305/"));  // the sample
    uikit::control<uikit::TextBox>(w.get(), "Text6")->setText(before6);
    uikit::control<uikit::TextBox>(w.get(), "Text7")->setText(before7);
    (reverse ? uikit::control<QRadioButton>(w.get(), "Option2") : uikit::control<QRadioButton>(w.get(), "Option1"))
        ->click();
    // Nothing waits between this click and the checks, so the whole collection has to be finished
    // when click() returns.
    uikit::control<QPushButton>(w.get(), "Command5")->click();
    QCOMPARE(m_messages, QStringList());
    // The full list is compared: a second fetch would fail here just as a wrong lid would.
    QCOMPARE(m_server.targets(), QList<QByteArray>{"/playlist/rss.do?lid=1608305"});
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text6")->text(), after6);
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text7")->text(), after7);
    // Text12 is a copy of all of Text7, earlier text included, less its last character. For the
    // plain forward row, 18 characters become 17, ending in "gHi3\r".
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text12")->text(),
             after7.chopped(1));  // ends in CR, without the last LF
}

// A second run neither replaces nor filters the lines of the first. Text12 is rebuilt from the
// doubled Text7, so the break between the runs is a full CR LF and only the last LF is missing.
void TestTudou::twoForwardRunsAppend()
{
    auto w = window();
    QVERIFY(uikit::control<QRadioButton>(w.get(), "Option1")->isChecked());
    w->collectTudou();
    w->collectTudou();
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text6")->text(), feedLines6 + feedLines6);
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text7")->text(), feedLines7 + feedLines7);
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text12")->text(), (feedLines7 + feedLines7).chopped(1));
}

// With neither Option1 nor Option2 checked there is no direction to add lines in, yet the copy
// from Text7 to Text12 still takes place: "old\r\n" arrives as "old\r".
void TestTudou::otherGroupSelectedAddsNoLineButRefillsText12()
{
    auto w = window();
    uikit::control<uikit::TextBox>(w.get(), "Text7")->setText(QStringLiteral("old\r\n"));
    uikit::control<uikit::TextBox>(w.get(), "Text12")->setText(QStringLiteral("something else"));
    uikit::control<QRadioButton>(w.get(), "Option3")->click();  // "正" on the tab "优酷" clears Option1 and Option2
    QVERIFY(!uikit::control<QRadioButton>(w.get(), "Option1")->isChecked()
            && !uikit::control<QRadioButton>(w.get(), "Option2")->isChecked());
    w->collectTudou();
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text6")->text(), QString());
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text7")->text(), QStringLiteral("old\r\n"));
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text12")->text(), QStringLiteral("old\r"));
}

void TestTudou::shortChannelGivesNoLines()
{
    auto w = window();
    uikit::control<uikit::TextBox>(w.get(), "Text5")->setText(m_server.base() + QStringLiteral("playlist/id/2/"));
    // A start value is needed: an untouched Text12 would be empty anyway, and the last check could
    // not show that it was overwritten.
    uikit::control<uikit::TextBox>(w.get(), "Text12")->setText(QStringLiteral("x"));
    w->collectTudou();
    // A feed without usable items counts as a normal, empty result and raises no message.
    QCOMPARE(m_messages, QStringList());
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text6")->text(), QString());
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text7")->text(), QString());
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text12")->text(), QString());  // refilled from the empty Text7
}

void TestTudou::fewerInfoElementsStopTheList()
{
    // Six child nodes promise three items; the feed has two.
    auto w = window();
    uikit::control<uikit::TextBox>(w.get(), "Text5")->setText(m_server.base() + QStringLiteral("playlist/id/3/"));
    w->collectTudou();
    // The items found before the gap are kept, and no line is written for the missing third one.
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text6")->text(), QStringLiteral("甲$k1\r\n乙$k2\r\n"));
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text7")->text(), QStringLiteral("k1\r\nk2\r\n"));
}

void TestTudou::failuresChangeNothing_data()
{
    QTest::addColumn<QString>("address");  // "%1" is the loopback base
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("messageStart");
    QTest::newRow("broken feed") << QStringLiteral("%1playlist/id/9/") << false << QStringLiteral("错误：读取数据失败");
    // Here the expected start runs on through "-1" and the line break; the broken feed row
    // compares only the wording that both messages share.
    QTest::newRow("refused feed request")
        << QStringLiteral("%1playlist/id/1608305/") << true << QStringLiteral("错误：读取数据失败-1\n");
    QTest::newRow("address without /id/")
        << QStringLiteral("%1playlist/1608305/") << false << QStringLiteral("豆单地址中没有“/id/”");
}

void TestTudou::failuresChangeNothing()
{
    QFETCH(QString, address);
    QFETCH(bool, refused);
    QFETCH(QString, messageStart);
    // The override has to be in place before the form is built. Text5 still names the loopback
    // server, which would answer; the row fails to connect only because the feed address comes
    // from the sites/tudou setting, with just the id taken from Text5.
    if (refused)
        settingsfile::setValueOverride(QStringLiteral("clipharvest"), QStringLiteral("sites/tudou"),
                                       QStringLiteral("http://127.0.0.1:%1/").arg(testsupport::unusedPort()));
    auto w = window();
    uikit::control<uikit::TextBox>(w.get(), "Text5")->setText(address.arg(m_server.base()));
    uikit::control<uikit::TextBox>(w.get(), "Text6")->setText(QStringLiteral("旧$old\r\n"));
    uikit::control<uikit::TextBox>(w.get(), "Text7")->setText(QStringLiteral("old\r\n"));
    // This differs from what a refill would give, "old\r", so a hand-off made despite the failure
    // would be noticed.
    uikit::control<uikit::TextBox>(w.get(), "Text12")->setText(QStringLiteral("hand-off"));
    w->collectTudou();
    // QCOMPARE leaves the function on a mismatch, so front() below is not reached with an empty
    // list.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.front().startsWith(messageStart), qPrintable(m_messages.front()));
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text6")->text(), QStringLiteral("旧$old\r\n"));
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text7")->text(), QStringLiteral("old\r\n"));
    QCOMPARE(uikit::control<uikit::TextBox>(w.get(), "Text12")->text(), QStringLiteral("hand-off"));
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestTudou)
#include "tst_tudou.moc"
