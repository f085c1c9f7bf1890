// The window with real widgets: its controls, the site selector, the Analyze button
// with a real run against a loopback server, the message boxes and the list tools.

#include "collect/lines.h"
#include "flvpicker/listtools.h"
#include "flvpicker/settings.h"
#include "flvpicker/tform1.h"
#include "loopbackserver.h"
#include "stderrcapture.h"
#include "settingsfile/settingsfile.h"
#include "uikit/control.h"
#include "uikit/messagebox.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QPlainTextEdit>
#include <QtTest>

// Drives the real window as a user would: it finds controls by object name, fills them, clicks,
// and compares what the controls then show. Choosing a site pastes the clipboard into Edit1;
// Button1 then starts a run that fetches pages from the loopback server and ends with
// analyzeReady. Message boxes reach a hook that records them in messages and owners. initTestCase
// must write the settings and set the hook before a window is made, and cleanup empties the
// records and the server's routes after each test, so a test has to serve its own pages.
class TstWindow : public QObject {
    Q_OBJECT
    testsupport::LoopbackServer server;
    // Filled by the hook in the same step as owners, so equal indexes belong to the same box until
    // one of the lists is cleared alone.
    QStringList messages;  // "caption|text"
    QList<QWidget *> owners;

    // Fixture pages hold {{BASE}} where the server's address belongs. It is filled in here, so
    // links in a page lead back to this server and not to a real site.
    void serveFixture(const QByteArray &target, const QString &file)
    {
        QByteArray body = testsupport::fixtureBytes(QStringLiteral("flvpicker/fixtures/") + file);
        body.replace("{{BASE}}", server.base().toLatin1());
        server.serveBytes(target, body);
    }
    // Clicks Analyze and waits up to 30 seconds for the run to end; false means it did not. A site
    // must be selected first, since without one no run starts.
    bool runToEnd(TForm1 &w)
    {
        // The spy has to exist before the click, or a signal sent during the click would be lost.
        QSignalSpy ready(&w, &TForm1::analyzeReady);
        uikit::control<QPushButton>(&w, "Button1")->click();
        // The count is looked at first because wait() waits for a further signal: a run already
        // over would otherwise use up the whole timeout and look like a failure.
        return ready.count() == 1 || ready.wait(30000);
    }

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void controls_data();
    void controls();
    void windowItself();
    void controlsFitTheClientArea();
    void tabOrder();
    void siteSelection();
    void siteButtonsFromTheTable();
    void analyzeWithoutSite();
    void runningAndReady();
    void messageBoxes_data();
    void messageBoxes();
    void listTools_data();
    void listTools();
    void copyKeepsTheExactText();
    void userEditKeepsTheOtherBreaks();
    void pastedNoBreakSpaceIsKept();
    void exitButtonCloses();
    void windowGoneDuringRun();
    void markerMistakesToldInABox();
};

void TstWindow::initTestCase()
{
    QDir().mkpath(QFileInfo(settingsfile::path(QStringLiteral("flvpicker"))).absolutePath());
    QSettings ini(settingsfile::path(QStringLiteral("flvpicker")), QSettings::IniFormat);
    // Points this site at the loopback server, so its pages are fetched locally.
    ini.setValue(QStringLiteral("sites/shuangtv"), server.url(QStringLiteral("shuangtv/")));
    // Writes the entry to disk now, so that it is there when the file is next read.
    ini.sync();
    // The hook gets the text before the caption, but the record puts the caption first.
    uikit::setMessageHook([this](QWidget *owner, const QString &text, const QString &caption) {
        messages.append(caption + u'|' + text);
        owners.append(owner);
    });
}

// Qt Test calls this after each data row too, so a row never sees the boxes or requests of the row
// before.
void TstWindow::cleanup()
{
    messages.clear();
    owners.clear();
    server.clearRoutes();
    server.clearRequests();
}

void TstWindow::cleanupTestCase()
{
    // A run can outlive its window, so the last ones are waited for before the hook goes away.
    QTRY_COMPARE(flvpicker::activeRuns(), 0);
    // The hook holds a pointer to this object and must not stay set once the object is destroyed.
    uikit::setMessageHook({});
}

// One row per control, with the geometry as x, y, width and height in the window. For the edit and
// text boxes the caption column is the content they start with.
void TstWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("fontPixels");  // 0: the window's font

    // The row's name is also the control's object name, which the test uses to find it.
    auto row = [](const char *name, const char *kind, QRect place, const QString &caption, int font = 0) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(kind) << place << caption << font;
    };
    row("RadioButton1", "QRadioButton", {16, 8, 81, 17}, QStringLiteral("优酷网"));
    row("RadioButton2", "QRadioButton", {120, 8, 81, 17}, QStringLiteral("六间房"));
    row("RadioButton3", "QRadioButton", {208, 8, 76, 17}, QStringLiteral("爽TV站"), 12);
    row("RadioButton4", "QRadioButton", {296, 8, 73, 17}, QStringLiteral("土豆网"));
    row("RadioButton5", "QRadioButton", {376, 8, 65, 17}, QStringLiteral("56网"));
    row("RadioButton6", "QRadioButton", {448, 8, 81, 17}, QStringLiteral("新浪网"));
    row("RadioButton7", "QRadioButton", {528, 8, 81, 17}, QStringLiteral("偶偶网"));
    row("Label1", "QLabel", {16, 43, 73, 13}, QStringLiteral("专辑地址:"), 13);
    row("Edit1", "QLineEdit", {90, 40, 551, 19}, QString(), 13);
    row("Label3", "QLabel", {17, 76, 136, 13}, QStringLiteral("需要采集多少页?:"), 12);
    row("Edit3", "QLineEdit", {115, 72, 78, 19}, QString());
    row("Button1", "QPushButton", {205, 68, 220, 25}, QStringLiteral("开   始   分   析"));
    row("Memo1", "uikit::TextBox", {4, 104, 269, 481}, QString(), 13);
    row("Memo2", "uikit::TextBox", {280, 104, 377, 481}, QString(), 13);
    row("Memo4", "uikit::TextBox", {656, 4, 127, 89},
        QStringLiteral("欢迎使用Zelki牌电影采\r\n集器.\r\n哇哈哈哈.哇哈哈哈...\r\n"));
    row("Label2", "QLabel", {673, 108, 88, 13}, QStringLiteral("需要删除的字符:"), 12);
    row("Edit2", "QLineEdit", {667, 123, 110, 19}, QString());
    row("Button2", "QPushButton", {704, 152, 75, 25}, QStringLiteral("删  除"));
    row("Button3", "QPushButton", {664, 187, 116, 25}, QStringLiteral("清除所有空格"));
    row("Button4", "QPushButton", {664, 224, 115, 25}, QStringLiteral("只清除两边空格"));
    row("Label4", "QLabel", {672, 280, 73, 13}, QStringLiteral("文字替换"), 12);
    row("Edit4", "QLineEdit", {667, 299, 110, 19}, QString());
    row("Label5", "QLabel", {669, 323, 73, 13}, QStringLiteral("替换成?"), 12);
    row("Edit5", "QLineEdit", {667, 339, 110, 19}, QString());
    row("Button5", "QPushButton", {699, 364, 75, 25}, QStringLiteral("开始替换"));
    row("Button6", "QPushButton", {702, 440, 75, 25}, QStringLiteral("倒序排列"));
    // This box lies inside the area of Memo1. It is the one control expected to be hidden, so the
    // overlap doesn't show.
    row("Memo3", "uikit::TextBox", {24, 488, 185, 89}, QString());
    row("Button7", "QPushButton", {704, 488, 75, 25}, QStringLiteral("复   制"));
    row("Button8", "QPushButton", {696, 544, 89, 41}, QStringLiteral("退      出"));
}

void TstWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QRect, place);
    QFETCH(QString, caption);
    QFETCH(int, fontPixels);

    // Each row builds a new window, so the values are those of a fresh start.
    TForm1 w;
    // isVisible() is true only when the parent is shown as well, so the check further down needs
    // this.
    w.show();
    QWidget *c = uikit::control(&w, name.toLatin1().constData());
    QVERIFY(c);
    // The meta-object gives the exact class with its namespace; a cast would accept a subclass
    // too.
    QCOMPARE(QString::fromLatin1(c->metaObject()->className()), kind);
    QCOMPARE(c->geometry(), place);
    QString text;
    if (auto *b = qobject_cast<QAbstractButton *>(c))
        text = b->text();
    else if (auto *l = qobject_cast<QLabel *>(c))
        text = l->text();
    else if (auto *e = qobject_cast<QLineEdit *>(c))
        text = e->text();
    else if (auto *m = qobject_cast<uikit::TextBox *>(c))
        text = m->text();
    // Each kind of control keeps its text behind a different accessor; a control of some other
    // kind would leave the string empty.
    QCOMPARE(text, caption);
    if (fontPixels) {
        // family() is the name asked for, whether or not such a font is installed, so this holds
        // on machines without it.
        QCOMPARE(c->font().family(), QStringLiteral("宋体"));
        QCOMPARE(c->font().pixelSize(), fontPixels);
    } else {
        // A 0 in the table stands for the window's own font, which is expected to be this family
        // at 11 pixels.
        QCOMPARE(c->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(c->font().pixelSize(), 11);
    }
    QCOMPARE(c->isVisible(), name != QStringLiteral("Memo3"));
    if (auto *m = qobject_cast<uikit::TextBox *>(c))
        QCOMPARE(m->isReadOnly(), name == QStringLiteral("Memo4"));
}

void TstWindow::windowItself()
{
    TForm1 w;
    w.show();
    QCOMPARE(w.objectName(), QStringLiteral("Form1"));
    QCOMPARE(w.windowTitle(), QStringLiteral("doveduz"));
    // 794 x 620 counted the frame: a 4-pixel border and a 26-pixel title bar.
    QCOMPARE(w.pos(), QPoint(152, 72));
    QCOMPARE(w.size(), QSize(794 - 2 * 4, 620 - 26 - 2 * 4));
    // The same size as plain numbers, so a slip in the sum above can't pass unseen.
    QCOMPARE(w.size(), QSize(786, 586));
    const Qt::WindowFlags f = w.windowFlags();
    QVERIFY(f & Qt::WindowCloseButtonHint);
    QVERIFY(f & Qt::WindowSystemMenuHint);
    QVERIFY(!(f & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(f & Qt::WindowMaximizeButtonHint));
    // No site is chosen at the start, neither in the window's state nor by a checked button.
    QCOMPARE(w.site(), std::optional<flvpicker::SiteId>());
    for (QRadioButton *r : w.findChildren<QRadioButton *>())
        QVERIFY(!r->isChecked());
    // The "宋体" boxes draw with an installed CJK font.
    QVERIFY(QFontInfo(uikit::control<uikit::TextBox>(&w, "Memo2")->font())
                .family()
                .contains(QStringLiteral("WenQuanYi"), Qt::CaseInsensitive)
            || QFontInfo(uikit::control<uikit::TextBox>(&w, "Memo2")->font()).family() == QStringLiteral("宋体"));
}

// Every control lies inside the window's client area, and the lists reach down to its
// bottom edge: no blank strip is left under them.
void TstWindow::controlsFitTheClientArea()
{
    TForm1 w;
    w.show();
    const QRect client = w.rect();
    QCOMPARE(client, QRect(0, 0, 786, 586));
    int right = 0, bottom = 0;
    // Only direct children count: geometry() is relative to the parent, so widgets inside a text
    // box would be measured from the wrong origin. The hidden Memo3 is included.
    for (QWidget *c : w.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        QVERIFY2(client.contains(c->geometry()), qPrintable(c->objectName()));
        // x plus width is the first column behind the control; QRect::right() would give one less.
        right = std::max(right, c->x() + c->width());
        bottom = std::max(bottom, c->y() + c->height());
    }
    // The controls end at 785 and 585, one pixel short of the frame as before.
    QCOMPARE(right, 785);
    // Button8 sets both edges: 696 + 89 = 785 and 544 + 41 = 585. The two long lists reach the
    // same bottom with 104 + 481.
    QCOMPARE(bottom, 585);
    QCOMPARE(client.height() - bottom, 1);
    auto *memo1 = uikit::control<uikit::TextBox>(&w, "Memo1");
    auto *memo2 = uikit::control<uikit::TextBox>(&w, "Memo2");
    QCOMPARE(memo1->y() + memo1->height(), bottom);
    QCOMPARE(memo2->y() + memo2->height(), bottom);
}

void TstWindow::tabOrder()
{
    TForm1 w;
    // Labels are left out. The order is not the one on the screen: Memo1 comes first and the radio
    // buttons are spread among the other controls.
    const QStringList expected = {"Memo1",        "Memo2",   "Button1",      "Edit1",   "RadioButton1", "RadioButton2",
                                  "Edit2",        "Edit3",   "Button2",      "Button3", "Button4",      "Edit4",
                                  "Edit5",        "Button5", "Button6",      "Memo3",   "RadioButton3", "Button7",
                                  "RadioButton4", "Memo4",   "RadioButton5", "Button8", "RadioButton6", "RadioButton7"};
    QStringList seen;
    QWidget *start = uikit::control<uikit::TextBox>(&w, "Memo1");
    QWidget *c = start;
    // The focus chain is a ring, so the walk begins at Memo1 and stops when it comes round to it
    // again.
    do {
        // The chain also runs through labels and the inner widgets of the text boxes, so names
        // that are not expected are passed over.
        if (expected.contains(c->objectName()) && !seen.contains(c->objectName()))
            seen.append(c->objectName());
        c = c->nextInFocusChain();
    } while (c != start);
    QCOMPARE(seen, expected);
}

void TstWindow::siteSelection()
{
    TForm1 w;
    w.show();
    // Keyboard focus is given only in an active window, and the focus checks below depend on it.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Leftover text shows that a paste replaces the content and does not add to it.
    uikit::control<QLineEdit>(&w, "Edit1")->setText(QStringLiteral("old text"));

    QGuiApplication::clipboard()->setText(QStringLiteral("http://v.youku.com/playlist_show_id_1.html"));
    uikit::control<QRadioButton>(&w, "RadioButton1")->click();
    QCOMPARE(w.site(), std::optional(flvpicker::SiteId::Youku));
    QCOMPARE(uikit::control<QLineEdit>(&w, "Edit1")->text(),
             QStringLiteral("http://v.youku.com/playlist_show_id_1.html"));
    // Choosing a site moves the focus to Edit2. The check is repeated for a while because the
    // focus may arrive only after more events.
    QTRY_COMPARE(QApplication::focusWidget(), uikit::control<QLineEdit>(&w, "Edit2"));

    // The selected site again: no second paste.
    uikit::control<QLineEdit>(&w, "Edit1")->setText(QStringLiteral("typed"));
    // A different address is on the clipboard now, so an unwanted second paste would show in
    // Edit1.
    QGuiApplication::clipboard()->setText(QStringLiteral("http://other/"));
    uikit::control<QRadioButton>(&w, "RadioButton1")->click();
    QCOMPARE(uikit::control<QLineEdit>(&w, "Edit1")->text(), QStringLiteral("typed"));

    // Another site pastes; only the first line of a multi-line clipboard fits the box.
    QGuiApplication::clipboard()->setText(QStringLiteral("http://www.56.com/w/album-aid-1.html\r\nsecond line"));
    // Focus is already in Edit2 from the first choice; moving it away makes the later check prove
    // that this click moves it again.
    uikit::control<QLineEdit>(&w, "Edit3")->setFocus();
    uikit::control<QRadioButton>(&w, "RadioButton5")->click();
    QCOMPARE(w.site(), std::optional(flvpicker::SiteId::Site56));
    QCOMPARE(uikit::control<QLineEdit>(&w, "Edit1")->text(), QStringLiteral("http://www.56.com/w/album-aid-1.html"));
    QTRY_COMPARE(QApplication::focusWidget(), uikit::control<QLineEdit>(&w, "Edit2"));

    // Nothing on the clipboard: the box stays empty.
    QGuiApplication::clipboard()->clear();
    // Edit1 still holds the address pasted before, so an empty box shows that an empty clipboard
    // replaces it too.
    uikit::control<QRadioButton>(&w, "RadioButton7")->click();
    QCOMPARE(w.site(), std::optional(flvpicker::SiteId::Oouu));
    QCOMPARE(uikit::control<QLineEdit>(&w, "Edit1")->text(), QString());
}

// One radio button for each row of the site table, in its order, captioned from it.
void TstWindow::siteButtonsFromTheTable()
{
    TForm1 w;
    w.show();
    // Each click below pastes the clipboard, so it is emptied to keep foreign text out of the
    // window.
    QGuiApplication::clipboard()->clear();
    const std::span<const flvpicker::Site> all = flvpicker::sites();
    // Comparing the counts catches a button without a table row, which the loop below would never
    // reach.
    QCOMPARE(qsizetype(all.size()), w.findChildren<QRadioButton *>().size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Table rows count from 0 and button names from 1.
        const QByteArray name = "RadioButton" + QByteArray::number(qsizetype(i + 1));
        QRadioButton *r = uikit::control<QRadioButton>(&w, name.constData());
        QVERIFY2(r, name.constData());
        QCOMPARE(r->text(), QString::fromUtf16(all[i].caption));
        r->click();
        // The key is checked after the click, so a button with the right caption but the wrong
        // site fails here.
        QCOMPARE(w.site(), std::optional(all[i].key));
    }
}

void TstWindow::analyzeWithoutSite()
{
    TForm1 w;
    w.show();
    // Shows whether the click clears the list: with no site selected the old content has to stay.
    uikit::control<uikit::TextBox>(&w, "Memo2")->setText(QStringLiteral("kept\r\n"));
    uikit::control<QPushButton>(&w, "Button1")->click();
    // Lets waiting events run, so that anything the click had queued would show in the checks
    // below.
    QTest::qWait(0);
    QCOMPARE(uikit::control<QPushButton>(&w, "Button1")->text(), QStringLiteral("开   始   分   析"));
    QVERIFY(uikit::control<QPushButton>(&w, "Button1")->isEnabled());
    QCOMPARE(uikit::control<uikit::TextBox>(&w, "Memo2")->text(), QStringLiteral("kept\r\n"));
    QCOMPARE(flvpicker::activeRuns(), 0);
    QVERIFY(server.requests().isEmpty());
}

// Follows one run from the paste to the finished lists, with a look at the window while it is
// still working.
void TstWindow::runningAndReady()
{
    serveFixture("/youku/playlist_show_id_51.html", QStringLiteral("youku/playlist_show_id_51.html"));
    serveFixture("/youku/playlist_show_id_51_orderby_2_page_1.html",
                 QStringLiteral("youku/playlist_show_id_51_orderby_2_page_1.html"));
    // One video page is served although the expected lists have two episodes; the second one ends
    // as the line for a deleted or failed film.
    serveFixture("/youku/v_show/id_XMTAx.html", QStringLiteral("youku/id_XMTAx.html"));

    TForm1 w;
    w.show();
    QGuiApplication::clipboard()->setText(server.url(QStringLiteral("youku/playlist_show_id_51.html")));
    uikit::control<QRadioButton>(&w, "RadioButton1")->click();
    QSignalSpy ready(&w, &TForm1::analyzeReady);
    uikit::control<QPushButton>(&w, "Button1")->click();
    // The click returns at once; the run cannot give the button back before the
    // window's thread handles its calls.
    QCOMPARE(uikit::control<QPushButton>(&w, "Button1")->text(), QStringLiteral("正在采集,请慢慢等候.."));
    QVERIFY(!uikit::control<QPushButton>(&w, "Button1")->isEnabled());
    QVERIFY(w.isRunning());
    // Only the Analyze button is locked during a run; the list tools and the site buttons stay
    // usable.
    QVERIFY(uikit::control<QPushButton>(&w, "Button2")->isEnabled());
    QVERIFY(uikit::control<QRadioButton>(&w, "RadioButton2")->isEnabled());
    QVERIFY(ready.wait(30000));
    QCOMPARE(uikit::control<QPushButton>(&w, "Button1")->text(), QStringLiteral("开   始   分   析"));
    QVERIFY(uikit::control<QPushButton>(&w, "Button1")->isEnabled());
    // Nothing was typed into Edit3; the run fills in the number of pages.
    QCOMPARE(uikit::control<QLineEdit>(&w, "Edit3")->text(), QStringLiteral("1"));
    // Memo1 gets the titles alone, while Memo2 gets a title and an id joined by "$".
    QCOMPARE(uikit::control<uikit::TextBox>(&w, "Memo1")->text(),
             QStringLiteral("天龙八部 第1集\r\n天龙八部 第2集\r\n"));
    QCOMPARE(uikit::control<uikit::TextBox>(&w, "Memo2")->text(),
             QStringLiteral("天龙八部 第1集$XMTAxNjU2\r\n此片已经删除或采集出错!请手动检查!\r\n"));
    // The inner editor holds a single LF per break, while the box's own text() gives CR LF, so the
    // two are compared with different strings.
    QCOMPARE(uikit::control<uikit::TextBox>(&w, "Memo2")->plainTextEdit()->toPlainText(),
             QStringLiteral("天龙八部 第1集$XMTAxNjU2\n此片已经删除或采集出错!请手动检查!\n"));
    // The run replaces the pasted address with that of the list page it went on to.
    QCOMPARE(uikit::control<QLineEdit>(&w, "Edit1")->text(),
             server.url(QStringLiteral("youku/playlist_show_id_51_orderby_2_page_1.html")));
    QVERIFY(messages.isEmpty());
}

void TstWindow::messageBoxes_data()
{
    // The number in the radio button's name, counted from 1.
    QTest::addColumn<int>("site");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("edit3");
    QTest::addColumn<QString>("message");
    // Empty means that the box itself must be empty; any other value is a path on the loopback
    // server.
    QTest::addColumn<QString>("edit1After");
    QTest::addColumn<QString>("memo2After");
    // On this failure both the address and the old list are cleared.
    QTest::newRow("shuangtv page fails") << 3 << QStringLiteral("shuangtv/none.html") << QString()
                                         << QStringLiteral("提示|出错,请重新复制网址!") << QString() << QString();
    // The page count is rejected while the old list is still in place: both it and the address
    // stay.
    QTest::newRow("page count not a whole number") << 6 << QStringLiteral("sina/a.html") << QStringLiteral("two")
                                                   << QStringLiteral("提示|需要采集的页数必须是整数,请重新输入!")
                                                   << QStringLiteral("sina/a.html") << QStringLiteral("old\r\n");
    // The address stays but the list is already empty. Page 1 of "none.html" is asked for as
    // "none/1.html", and the message names that page, not the typed address.
    QTest::newRow("list page fails") << 7 << QStringLiteral("oouu/none.html") << QStringLiteral("1")
                                     << QStringLiteral("提示|无法获取页面: {{BASE}}oouu/none/1.html")
                                     << QStringLiteral("oouu/none.html") << QString();
}

void TstWindow::messageBoxes()
{
    QFETCH(int, site);
    QFETCH(QString, address);
    QFETCH(QString, edit3);
    QFETCH(QString, message);
    QFETCH(QString, edit1After);
    QFETCH(QString, memo2After);

    TForm1 w;
    w.show();
    const QByteArray siteButton = "RadioButton" + QByteArray::number(site);
    // Has to be set before the click, because choosing the site is what pastes the address.
    QGuiApplication::clipboard()->setText(server.url(address));
    uikit::control<QRadioButton>(&w, siteButton.constData())->click();
    uikit::control<QLineEdit>(&w, "Edit3")->setText(edit3);
    // Known old content, so the rows can tell a cleared list from an untouched one.
    uikit::control<uikit::TextBox>(&w, "Memo2")->setText(QStringLiteral("old\r\n"));
    // A failed run, or one that stops at the page count, must also send analyzeReady, or this
    // would time out.
    QVERIFY(runToEnd(w));
    message.replace(QStringLiteral("{{BASE}}"), server.base());
    // Compares the whole list, so a second box fails the test as well.
    QCOMPARE(messages, QStringList{message});
    // The box has to belong to this window.
    QCOMPARE(owners, QList<QWidget *>{&w});
    // The empty case is handled apart because url() of an empty path would still give the server's
    // address.
    QCOMPARE(uikit::control<QLineEdit>(&w, "Edit1")->text(), edit1After.isEmpty() ? QString() : server.url(edit1After));
    QCOMPARE(uikit::control<uikit::TextBox>(&w, "Memo2")->text(), memo2After);
    QCOMPARE(uikit::control<QPushButton>(&w, "Button1")->text(), QStringLiteral("开   始   分   析"));
    QVERIFY(uikit::control<QPushButton>(&w, "Button1")->isEnabled());
}

// Rows for the buttons that change Memo2 in place. Matching works on characters and ignores letter
// case, and the line structure has to survive each tool.
void TstWindow::listTools_data()
{
    QTest::addColumn<QString>("memo2");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("edits");  // Edit2, Edit4, Edit5
    QTest::addColumn<QString>("expected");

    // For the tools that take no input, and for the rows that test empty input.
    const QStringList none = {QString(), QString(), QString()};
    QTest::newRow("delete, letter case ignored") << QStringLiteral("第1集$xmAB\r\nXMab$2\r\n") << "Button2"
                                                 << QStringList{"xm", "", ""} << QStringLiteral("第1集$AB\r\nab$2\r\n");
    QTest::newRow("delete, letter case ignored beyond ASCII too")
        << QStringLiteral("天龙ＨＤ版$ｈｄ\r\nΑβγ Éé\r\n") << "Button2" << QStringList{"ｈｄ", "", ""}
        << QStringLiteral("天龙版$\r\nΑβγ Éé\r\n");
    QTest::newRow("replace, Greek and accented letters in any case")
        << QStringLiteral("Αβγ Éé\r\n") << "Button5" << QStringList{"", "αΒΓ", "x"} << QStringLiteral("x Éé\r\n");
    QTest::newRow("replace, accented letters in any case")
        << QStringLiteral("Éé\r\n") << "Button5" << QStringList{"", "é", "e"} << QStringLiteral("ee\r\n");
    // Simple case folding: each character folds to one, so "ẞ" finds "ß", but "ss"
    // (what full folding makes of "ß") does not.
    QTest::newRow("delete, simple folding: capital sharp s finds sharp s")
        << QStringLiteral("Straße\r\n") << "Button2" << QStringList{"ẞ", "", ""} << QStringLiteral("Strae\r\n");
    QTest::newRow("delete, simple folding: ss does not find sharp s")
        << QStringLiteral("Straße Strasse\r\n") << "Button2" << QStringList{"SS", "", ""}
        << QStringLiteral("Straße Strae\r\n");
    QTest::newRow("replace, simple folding: sharp s does not find ss")
        << QStringLiteral("Strasse Straße\r\n") << "Button5" << QStringList{"", "ß", "s"}
        << QStringLiteral("Strasse Strase\r\n");
    QTest::newRow("delete with empty Edit2 changes nothing")
        << QStringLiteral("a b\r\n") << "Button2" << none << QStringLiteral("a b\r\n");
    // Only the plain space goes. A line made of nothing but spaces becomes empty but is not
    // removed, so the number of lines stays.
    QTest::newRow("remove all spaces, tabs and full-width spaces stay")
        << QStringLiteral(" a b \r\n   \r\n\tc\u3000d") << "Button3" << none << QStringLiteral("ab\r\n\r\n\tc\u3000d");
    // Trimming takes tabs as well as spaces from the ends, but leaves the space between "a" and
    // "b".
    QTest::newRow("trim both ends") << QStringLiteral("  a b \t\r\n   \r\nc") << "Button4" << none
                                    << QStringLiteral("a b\r\n\r\nc");
    QTest::newRow("replace, letter case ignored")
        << QStringLiteral("a.HTML\r\nb.html\r\n") << "Button5" << QStringList{"", ".html", ".swf"}
        << QStringLiteral("a.swf\r\nb.swf\r\n");
    QTest::newRow("replace with empty Edit4 changes nothing")
        << QStringLiteral("a\r\n") << "Button5" << QStringList{"", "", "x"} << QStringLiteral("a\r\n");
    // The last line has no break of its own; reversing writes one behind each line, so the result
    // ends with a break.
    QTest::newRow("reverse") << QStringLiteral("a\r\nb\r\nc") << "Button6" << none << QStringLiteral("c\r\nb\r\na\r\n");
    // The text is three lines: "a", an empty one and "b". If the final break counted as a fourth,
    // the result would begin with an empty line.
    QTest::newRow("reverse: a final break starts no empty line")
        << QStringLiteral("a\r\n\r\nb\r\n") << "Button6" << none << QStringLiteral("b\r\n\r\na\r\n");
    QTest::newRow("reverse empty") << QString() << "Button6" << none << QString();
    QTest::newRow("empty stays empty") << QString() << "Button4" << none << QString();
    // The tools work on the Unicode text; a detour through code page 936 would turn both
    // characters into "?".
    QTest::newRow("characters outside code page 936 are kept")
        << QStringLiteral("\U0001F600 x\u0E01\r\n") << "Button3" << none << QStringLiteral("\U0001F600x\u0E01\r\n");
    // The emoji takes two UTF-16 units, and both have to survive a replacement directly behind
    // them.
    QTest::newRow("replace next to an emoji") << QStringLiteral("\U0001F600A\r\n") << "Button5"
                                              << QStringList{"", "a", "b"} << QStringLiteral("\U0001F600b\r\n");
    // Lone LF, lone CR and CR LF in one text: each line is trimmed and keeps the break it had.
    QTest::newRow("line breaks kept as they are")
        << QStringLiteral(" a \n b \r c \r\n") << "Button4" << none << QStringLiteral("a\nb\rc\r\n");
    // Far wider than the box and with a space to wrap at, so it shows that lines are counted by
    // their breaks and not by how they are displayed.
    const QString longLine = QString(300, u'x') + QStringLiteral(" y");
    QTest::newRow("a long line is one line") << longLine + QStringLiteral("\r\nz\r\n") << "Button6" << none
                                             << QStringLiteral("z\r\n") + longLine + QStringLiteral("\r\n");
}

void TstWindow::listTools()
{
    QFETCH(QString, memo2);
    QFETCH(QString, button);
    QFETCH(QStringList, edits);
    QFETCH(QString, expected);

    TForm1 w;
    w.show();
    // The tools act on Memo2 only; this text must be unchanged at the end.
    uikit::control<uikit::TextBox>(&w, "Memo1")->setText(QStringLiteral("title\r\n"));
    uikit::control<uikit::TextBox>(&w, "Memo2")->setText(memo2);
    uikit::control<QLineEdit>(&w, "Edit2")->setText(edits[0]);
    uikit::control<QLineEdit>(&w, "Edit4")->setText(edits[1]);
    uikit::control<QLineEdit>(&w, "Edit5")->setText(edits[2]);
    uikit::control<QPushButton>(&w, button.toLatin1().constData())->click();
    QCOMPARE(uikit::control<uikit::TextBox>(&w, "Memo2")->text(), expected);
    QCOMPARE(uikit::control<uikit::TextBox>(&w, "Memo1")->text(), QStringLiteral("title\r\n"));
    // Reversing also leaves its result in Memo3, which stays hidden.
    if (button == QStringLiteral("Button6")) {
        QCOMPARE(uikit::control<uikit::TextBox>(&w, "Memo3")->text(), expected);
        QVERIFY(!uikit::control<uikit::TextBox>(&w, "Memo3")->isVisible());
        // Twice gives back the first order of the lines.
        uikit::control<QPushButton>(&w, "Button6")->click();
        // Lines are compared and not the text, because the first reversal may have added a final
        // break: "a, b, c" without one comes back with one.
        QCOMPARE(uikit::control<uikit::TextBox>(&w, "Memo2")->lines(), collect::splitLines(memo2).lines);
    }
}

void TstWindow::copyKeepsTheExactText()
{
    TForm1 w;
    w.show();
    // Three kinds of break in one text, so a copy taken from the inner editor, which knows only
    // LF, would not match.
    const QString text = QStringLiteral("a$1\r\nb$2\nc\r");
    uikit::control<uikit::TextBox>(&w, "Memo2")->setText(text);
    // Makes sure that the text found afterwards comes from the button.
    QGuiApplication::clipboard()->clear();
    uikit::control<QPushButton>(&w, "Button7")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    const QPlainTextEdit *shown = uikit::control<uikit::TextBox>(&w, "Memo2")->plainTextEdit();
    QVERIFY(shown->textCursor().hasSelection());
    // The selection marks a break with a paragraph separator and the plain text with LF. Each is
    // one character, so equal lengths mean that everything is selected.
    QCOMPARE(shown->textCursor().selectedText().size(), shown->toPlainText().size());
}

// A user's edit changes only what the user typed: the lone LF before it stays, and
// Enter makes CR LF.
void TstWindow::userEditKeepsTheOtherBreaks()
{
    TForm1 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    uikit::TextBox *memo2 = uikit::control<uikit::TextBox>(&w, "Memo2");
    memo2->setText(QStringLiteral("a\nb\r"));
    memo2->setFocus();
    // The new text must go behind the final CR, so that it starts a third line.
    memo2->plainTextEdit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo2, QStringLiteral("c"));
    QCOMPARE(memo2->text(), QStringLiteral("a\nb\rc"));
    QTest::keyClick(memo2, Qt::Key_Return);
    QCOMPARE(memo2->text(), QStringLiteral("a\nb\rc\r\n"));
}

void TstWindow::pastedNoBreakSpaceIsKept()
{
    // A no-break space pasted from a web page is not an ASCII space: the box keeps it,
    // "清除所有空格" leaves it, and the copy gives it back.
    TForm1 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QGuiApplication::clipboard()->setText(QStringLiteral("a\u00A0b c\r\n\u00A0d "));
    uikit::control<uikit::TextBox>(&w, "Memo2")->setFocus();
    // Pastes through the inner editor, the way a user's paste arrives.
    uikit::control<uikit::TextBox>(&w, "Memo2")->plainTextEdit()->paste();
    // QPlainTextEdit::toPlainText() gives a plain space for a no-break space, so the box can't
    // simply hand on that text.
    QCOMPARE(uikit::control<uikit::TextBox>(&w, "Memo2")->text(), QStringLiteral("a\u00A0b c\r\n\u00A0d "));
    uikit::control<QPushButton>(&w, "Button3")->click();
    // The plain spaces before "c" and after "d" are gone, and both no-break spaces are still
    // there.
    QCOMPARE(uikit::control<uikit::TextBox>(&w, "Memo2")->text(), QStringLiteral("a\u00A0bc\r\n\u00A0d"));
    uikit::control<QPushButton>(&w, "Button7")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a\u00A0bc\r\n\u00A0d"));
}

void TstWindow::exitButtonCloses()
{
    TForm1 w;
    w.show();
    QVERIFY(w.isVisible());
    uikit::control<QPushButton>(&w, "Button8")->click();
    // The button closes the window directly, with no question in between; the object itself lives
    // on to the end of the test.
    QVERIFY(!w.isVisible());
}

void TstWindow::windowGoneDuringRun()
{
    // A server of its own, on the heap, because it has to be destroyed in the middle of the test
    // while the shared one lives on.
    auto hung = std::make_unique<testsupport::LoopbackServer>();
    hung->hang("/youku/hang.html");
    {
        TForm1 w;
        w.show();
        QGuiApplication::clipboard()->setText(hung->url(QStringLiteral("youku/hang.html")));
        uikit::control<QRadioButton>(&w, "RadioButton1")->click();
        uikit::control<QPushButton>(&w, "Button1")->click();
        // Waits until the request has arrived, so that the run is really inside its fetch when the
        // window is destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(!hung->requests().isEmpty(), 30000);
        // The end of this block destroys the window with the run still counted as active.
        QCOMPARE(flvpicker::activeRuns(), 1);
    }
    // The window is gone while its run still waits; now the fetch fails, and the run
    // must end without showing its message on the destroyed window.
    hung.reset();
    // Destroying the server breaks the open connection. The run ends only once it notices, hence
    // the long limit in place of the default few seconds.
    QTRY_COMPARE_WITH_TIMEOUT(flvpicker::activeRuns(), 0, 30000);
    QVERIFY(messages.isEmpty());
}

// A mistake in a marker table of the settings file is told in a box when a run
// starts, naming the file and the entry, once per run of the program; standard error
// has it too.
void TstWindow::markerMistakesToldInABox()
{
    const QString path = settingsfile::path(QStringLiteral("flvpicker"));
    {
        // The block closes the file before the window is made, so the run reads the finished
        // entries.
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue(QStringLiteral("sites/tudou"), server.url(QStringLiteral("tudou/")));
        // This and the next two entries must each give one line. The first two are reported by
        // section and entry, the third by its section alone.
        ini.setValue(QStringLiteral("markers.tudou/itemStrat"), QStringLiteral("<item>"));
        ini.setValue(QStringLiteral("markers.youku/afterTitle"), QStringLiteral("fifty"));
        ini.setValue(QStringLiteral("markers.6cn/pagePart"), QStringLiteral("&p="));
        ini.sync();
        QCOMPARE(ini.status(), QSettings::NoError);
    }
    // A failed check returns from the test at once, so the entries are taken out in a destructor;
    // left in the file, they would upset later runs of the program.
    struct Restore {
        QString path;
        ~Restore()
        {
            QSettings ini(path, QSettings::IniFormat);
            for (const char *g : {"markers.tudou", "markers.youku", "markers.6cn"})
                ini.remove(QLatin1String(g));
            ini.remove(QStringLiteral("sites/tudou"));
        }
    } restore{path};
    // The typed address has the list id 4455; the run asks the address set for this site for the
    // feed with that id.
    serveFixture("/tudou/playlist/rss.do?lid=4455", QStringLiteral("tudou/rss4455.xml"));
    TForm1 w;
    w.show();
    uikit::control<QRadioButton>(&w, "RadioButton4")->click();
    // Set after the click, because choosing the site pastes the clipboard over this box.
    uikit::control<QLineEdit>(&w, "Edit1")->setText(QStringLiteral("http://www.tudou.com/playlist/id/4455/"));
    // Must be in place before the run starts, as the lines are written while it goes on.
    testsupport::StderrCapture err;
    QVERIFY(runToEnd(w));
    const QList<QByteArray> lines = err.linesStartingWith("flvpicker:");
    QCOMPARE(lines.size(), 3);
    QStringList told;
    for (const QByteArray &l : lines)
        told.append(QString::fromLocal8Bit(l));
    // Three mistakes, but a single box that holds them all.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith(QStringLiteral("提示|")), qPrintable(messages[0]));
    // Takes everything behind the first bar, so a bar inside the message text would not cut it
    // short.
    const QString box = messages[0].section(u'|', 1);
    for (const QString &l : told)
        QVERIFY2(box.contains(l), qPrintable(l));
    for (const char *named : {"markers.tudou/itemStrat", "markers.youku/afterTitle", "[markers.6cn]"})
        QVERIFY2(box.contains(QLatin1String(named)), named);
    QVERIFY(box.contains(path));
    // value() gives a null pointer for a missing entry, so the check fails cleanly where indexing
    // would not.
    QCOMPARE(owners.value(0), &w);
    // The next run says nothing again.
    messages.clear();
    // The mistakes are still in the file, so silence here shows that they are told once and not
    // merely gone.
    QVERIFY(runToEnd(w));
    QCOMPARE(messages, QStringList());
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TstWindow)
#include "tst_window.moc"
