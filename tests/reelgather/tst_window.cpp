// The window: its layout against the table of controls, the about tab's link, the
// boxes' kept text, and the collectors run through their buttons.

#include "fixturesite.h"

#include "slowsite.h"
#include "startlog.h"

#include "reelgather/form1.h"
#include "settingsfile/markers.h"
#include "settingsfile/settingsfile.h"
#include "stderrcapture.h"
#include "uikit/control.h"
#include "uikit/messagebox.h"
#include "uikit/textbox.h"
#include "webreq/engine.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <algorithm>

using reelgather::Form1;
using testsupport::LoopbackServer;
using uikit::TextBox;

namespace {

QString captionOf(QWidget *w)
{
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *b = qobject_cast<QPushButton *>(w))
        return b->text();
    if (auto *t = qobject_cast<TextBox *>(w))
        return t->text();
    return QStringLiteral("?");
}

QColor linkColour(QLabel *link)
{
    return link->palette().color(QPalette::WindowText);
}

void moveMouse(QWidget *w, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

const QString kHome = QStringLiteral("http://movie.test");

QByteArray targetOf(const QString &address)
{
    const QUrl url(address);
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    return target;
}

// A run begun inside another's yield: the engines put the requests on their way in
// the order given, but the server may read two of them in either order, as a request
// the first run sent ahead and the second run's first one travel over two connections
// at once. So the order is checked where the engines make it, and the server's log
// only as the same requests.
void checkRequests(const testsupport::StartLog &log, QList<QByteArray> seen, QList<QByteArray> requests)
{
    QList<QByteArray> started;
    for (const testsupport::RequestStart &s : log.starts())
        started << targetOf(s.address);
    QCOMPARE(started, requests);
    std::sort(seen.begin(), seen.end());
    std::sort(requests.begin(), requests.end());
    QCOMPARE(seen, requests);
}

}  // namespace

class TestWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        reeltest::writeSettings(m_server.base(), kHome);
        uikit::setShellOpenHook([this](const QString &address) {
            m_opened << address;
            return true;
        });
        reeltest::serveYouku(m_server);
        reeltest::serve56(m_server);
        reeltest::serveTudou(m_server);
    }
    void init() { m_server.clearRequests(); }

    void frame()
    {
        Form1 w;
        QCOMPARE(w.objectName(), QStringLiteral("Form1"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvo电影助手 Ver1.5"));
        QCOMPARE(w.size(), QSize(714, 583));
        QCOMPARE(w.minimumSize(), QSize(714, 583));
        QCOMPARE(w.maximumSize(), QSize(714, 583));
        QVERIFY(!(w.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);

        auto *tab = uikit::control<QTabWidget>(&w, "SSTab1");
        QVERIFY(tab);
        QCOMPARE(tab->parentWidget(), &w);
        QCOMPARE(tab->geometry(), QRect(8, 8, 697, 561));
        QCOMPARE(tab->count(), 4);
        const QStringList captions = {"优酷", "56专辑", "豆单助手", "关于"};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(tab->tabText(i), captions[i]);

        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // One row, the about tab last and selected at start.
        QCOMPARE(tab->currentIndex(), 3);
        for (int i = 1; i < 4; ++i) {
            QCOMPARE(tab->tabBar()->tabRect(i).top(), tab->tabBar()->tabRect(0).top());
            QVERIFY(tab->tabBar()->tabRect(i).left() > tab->tabBar()->tabRect(i - 1).left());
        }
    }

    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("text");

        const QString b = m_server.base();
        struct Group {
            int tab;
            const char *label, *text, *command, *episodeLabel, *episodes, *realLabel, *real;
            QString address;
        };
        const Group groups[] = {
            {0, "Label1", "Text1", "Command1", "Label2", "Text2", "Label3", "Text3",
             b + QStringLiteral("playlist_show/id_750026.html")},
            {1, "Label4", "Text4", "Command2", "Label5", "Text5", "Label6", "Text6",
             b + QStringLiteral("w48/album-aid-3319826.html")},
            {2, "Label9", "Text7", "Command3", "Label8", "Text8", nullptr, nullptr,
             b + QStringLiteral("playlist/id/2236535/")},
        };
        for (const Group &g : groups) {
            QTest::newRow(g.label) << g.label << g.tab << QRect(40, 28, 49, 17) << "地址：";
            QTest::newRow(g.text) << g.text << g.tab << QRect(96, 28, 425, 25) << g.address;
            QTest::newRow(g.command) << g.command << g.tab << QRect(536, 28, 65, 25) << "采集";
            QTest::newRow(g.episodeLabel) << g.episodeLabel << g.tab << QRect(24, 68, 65, 17) << "单集地址：";
            if (g.real) {
                QTest::newRow(g.episodes) << g.episodes << g.tab << QRect(96, 68, 577, 161) << "";
                QTest::newRow(g.realLabel) << g.realLabel << g.tab << QRect(24, 260, 65, 17) << "真实地址：";
                QTest::newRow(g.real) << g.real << g.tab << QRect(96, 252, 577, 265) << "";
            } else {
                QTest::newRow(g.episodes) << g.episodes << g.tab << QRect(96, 68, 577, 449) << "";
            }
        }
        QTest::newRow("Image1") << "Image1" << 3 << QRect(312, 152, 128, 128) << "";
        QTest::newRow("Label12") << "Label12" << 3 << QRect(264, 360, 65, 17) << "Kesto电影网";
        QTest::newRow("Label7") << "Label7" << 3 << QRect(336, 360, 145, 17) << kHome;
    }
    void layout()
    {
        QFETCH(QString, name);
        QFETCH(int, tab);
        QFETCH(QRect, place);
        QFETCH(QString, text);

        Form1 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *sstab = uikit::control<QTabWidget>(&w, "SSTab1");
        auto *c = uikit::control<QWidget>(&w, qPrintable(name));
        QVERIFY(c);
        // Placed from the tab control's own corner, tab row included, and not under it.
        QCOMPARE(c->parentWidget(), sstab);
        QCOMPARE(c->geometry(), place);
        QCOMPARE(c->mapTo(&w, QPoint(0, 0)), place.topLeft() + QPoint(8, 8));
        QVERIFY(sstab->rect().contains(place));
        QVERIFY(sstab->tabBar()->geometry().bottom() < place.top());
        if (name == QLatin1String("Image1"))
            QVERIFY(!qobject_cast<QLabel *>(c)->pixmap().isNull());
        else
            QCOMPARE(captionOf(c), text);
        // Shown with its own tab only.
        for (int i = 0; i < 4; ++i) {
            sstab->setCurrentIndex(i);
            QCOMPARE(c->isVisible(), i == tab);
        }
    }

    void boxesScrollVerticallyAndWrap()
    {
        Form1 w;
        for (const char *name : {"Text2", "Text3", "Text5", "Text6", "Text8"}) {
            auto *box = uikit::control<TextBox>(&w, name);
            QVERIFY(box);
            QCOMPARE(box->kind(), TextBox::MultiLine);
            QCOMPARE(box->plainTextEdit()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            QCOMPARE(box->plainTextEdit()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            QCOMPARE(box->plainTextEdit()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
            QVERIFY(!box->isReadOnly());
        }
    }

    void picture()
    {
        Form1 w;
        const QImage image = uikit::control<QLabel>(&w, "Image1")->pixmap().toImage();
        QCOMPARE(image.size(), QSize(128, 128));
        int blue = 0, green = 0;
        for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 128; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() < 200)
                    continue;
                blue += c.blue() > c.red() + 60 && c.blue() > c.green() + 30;
                green += c.green() > c.red() + 60 && c.green() > c.blue() + 60;
            }
        }
        QVERIFY2(blue > 2000, qPrintable(QString::number(blue)));   // the globe
        QVERIFY2(green > 800, qPrintable(QString::number(green)));  // the arrows
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(image.pixelColor(64, 64).alpha(), 255);
    }

    void linkFont()
    {
        Form1 w;
        auto *link = uikit::control<QLabel>(&w, "Label7");
        QCOMPARE(link->font().families().value(0), QStringLiteral("宋体"));
        QCOMPARE(link->font().pointSize(), 9);
        QVERIFY(link->font().underline());
        QCOMPARE(link->alignment(), Qt::AlignCenter);
        QCOMPARE(linkColour(link), QColor(0, 0, 255));
        // Where 宋体 is missing an installed face still draws the Chinese text.
        QVERIFY(QFontMetrics(link->font()).inFont(QChar(u'电')));
    }

    // Over the link: red and the crosshair; anywhere else on the tab control: blue and
    // the default pointer again.
    void linkLooks_data()
    {
        QTest::addColumn<QString>("elsewhere");  // objectName, or "tab row"
        QTest::newRow("tab page") << "SSTab1Page3";
        QTest::newRow("tab row") << "tab row";
        QTest::newRow("picture") << "Image1";
        QTest::newRow("site name") << "Label12";
    }
    void linkLooks()
    {
        QFETCH(QString, elsewhere);
        Form1 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *sstab = uikit::control<QTabWidget>(&w, "SSTab1");
        auto *link = uikit::control<QLabel>(&w, "Label7");
        QWidget *other = elsewhere == QLatin1String("tab row") ? sstab->tabBar()
                                                               : uikit::control<QWidget>(&w, qPrintable(elsewhere));
        QVERIFY(other);
        QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);

        for (int round = 0; round < 2; ++round) {
            moveMouse(link, link->rect().center());
            QCOMPARE(linkColour(link), QColor(255, 0, 0));
            QCOMPARE(w.cursor().shape(), Qt::CrossCursor);
            moveMouse(other, QPoint(2, 2));
            QCOMPARE(linkColour(link), QColor(0, 0, 255));
            QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
        }
    }

    void linkClickOpensHome()
    {
        Form1 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *link = uikit::control<QLabel>(&w, "Label7");
        m_opened.clear();
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        QCOMPARE(m_opened, QStringList{kHome + QStringLiteral("/")});
        // Pressing on the link and letting go elsewhere is no click.
        QTest::mousePress(link, Qt::LeftButton, {}, link->rect().center());
        QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(-5, -5));
        QCOMPARE(m_opened.size(), 1);
        // A double-click (press, release, double-click press, release) opens the site
        // once, not twice.
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        QTest::mouseDClick(link, Qt::LeftButton, {}, link->rect().center());
        QTest::mouseRelease(link, Qt::LeftButton, {}, link->rect().center());
        QCOMPARE(m_opened.size(), 2);
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        QCOMPARE(m_opened.size(), 3);
    }

    void textBoxKeepsText_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QString>("shown");
        QTest::newRow("CR LF lines") << QStringList{"a$1\r\n", "b$2\r\n"} << "a$1\nb$2\n";
        QTest::newRow("lone CR and LF") << QStringList{"a\rb\nc"} << "a\nb\nc";
        QTest::newRow("CR LF split over two appends") << QStringList{"a\r", "\nb"} << "a\nb";
        QTest::newRow("CR then CR") << QStringList{"a\r", "\rb"} << "a\n\nb";
    }
    void textBoxKeepsText()
    {
        QFETCH(QStringList, pieces);
        QFETCH(QString, shown);
        TextBox box;
        box.setText(QStringLiteral("old"));
        box.setText(QString());
        for (const QString &p : pieces)
            box.appendText(p);
        QCOMPARE(box.text(), pieces.join(QString()));
        QCOMPARE(box.plainTextEdit()->toPlainText(), shown);
    }

    // A user's edit changes only what the user typed: the lone CR before it stays.
    void textBoxUserEditKeepsBreaks()
    {
        TextBox box;
        box.setText(QStringLiteral("a\rb"));
        box.plainTextEdit()->moveCursor(QTextCursor::End);
        QTest::keyClicks(&box, QStringLiteral("c"));
        QCOMPARE(box.text(), QStringLiteral("a\rbc"));
    }

    // Copying hands out the kept text of the selected stretch, not the shown breaks.
    void textBoxCopy_data()
    {
        QTest::addColumn<int>("from");  // shown positions
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("copied");
        // shown: "a$1\nb\nc\nd", kept: "a$1\r\nb\rc\nd"
        QTest::newRow("everything") << 0 << 9 << "a$1\r\nb\rc\nd";
        QTest::newRow("across every kind of break") << 2 << 7 << "1\r\nb\rc";
        QTest::newRow("one break alone") << 3 << 4 << "\r\n";
        QTest::newRow("last line") << 8 << 9 << "d";
    }
    void textBoxCopy()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, copied);
        TextBox box;
        box.setText(QStringLiteral("a$1\r\nb\rc\nd"));
        QTextCursor cursor(box.plainTextEdit()->document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        box.plainTextEdit()->setTextCursor(cursor);
        QApplication::clipboard()->clear();
        box.plainTextEdit()->copy();
        QCOMPARE(QApplication::clipboard()->text(), copied);
    }

    // Closing the window stops the run under way at its next step; the window itself
    // stays usable for the next run.
    void closeStopsTheRunOnly()
    {
        Form1 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *button = uikit::control<QPushButton>(&w, "Command1");
        auto *text2 = uikit::control<TextBox>(&w, "Text2");
        auto *text3 = uikit::control<TextBox>(&w, "Text3");
        const QString full = reeltest::withBase(reeltest::kYoukuText2, m_server.base());

        QMetaObject::invokeMethod(&w, "close", Qt::QueuedConnection);
        button->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(text2->text(), full.section(QStringLiteral("\r\n"), 0, 0) + QStringLiteral("\r\n"));
        QCOMPARE(text3->text(), QString());
        QCOMPARE(m_server.targets(), reeltest::kYoukuListing);

        w.show();
        button->click();
        QCOMPARE(text2->text(), full);
        QCOMPARE(text3->text(), reeltest::kYoukuText3);
    }

    void collect_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QList<QByteArray>>("requests");

        const QString b = m_server.base();
        QTest::newRow("Youku") << "Command1" << 0 << QStringList{"Text2", "Text3"}
                               << QStringList{reeltest::withBase(reeltest::kYoukuText2, b), reeltest::kYoukuText3}
                               << reeltest::kYoukuRequests;
        QTest::newRow("56") << "Command2" << 1 << QStringList{"Text5", "Text6"}
                            << QStringList{reeltest::k56Text5, reeltest::k56Text6} << reeltest::k56Requests;
        QTest::newRow("Tudou") << "Command3" << 2 << QStringList{"Text8"} << QStringList{reeltest::kTudouText8}
                               << QList<QByteArray>{reeltest::kTudouFeed};
    }
    void collect()
    {
        QFETCH(QString, command);
        QFETCH(int, tab);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, expected);
        QFETCH(QList<QByteArray>, requests);

        Form1 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        uikit::control<QTabWidget>(&w, "SSTab1")->setCurrentIndex(tab);
        QSignalSpy started(&w, &Form1::collectionStarted);
        QSignalSpy finished(&w, &Form1::collectionFinished);
        QSignalSpy yielded(&w, &Form1::collectionYielded);
        auto *button = uikit::control<QPushButton>(&w, qPrintable(command));

        // Twice in a row: the boxes are emptied first, so they read as after one run.
        for (int run = 1; run <= 2; ++run) {
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(!w.isCollecting());
            QCOMPARE(finished.size(), run);
            QCOMPARE(finished.last().value(0).toString(), command);
            for (int i = 0; i < boxes.size(); ++i) {
                auto *box = uikit::control<TextBox>(&w, qPrintable(boxes[i]));
                QCOMPARE(box->text(), expected[i]);
                QCOMPARE(box->plainTextEdit()->toPlainText(),
                         QString(expected[i]).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            }
        }
        QCOMPARE(started.size(), 2);
        QCOMPARE(yielded.size(), 2 * int(expected[0].count(QStringLiteral("\r\n"))) * (command != "Command3"));
        QCOMPARE(m_server.targets(), requests + requests);
    }

    // A click that arrives while a collection yields: on the running command's own
    // "采集" it starts nothing; on another tab's it runs that collector there, and the
    // first run then goes on to complete boxes of its own.
    void secondClickDuringRun_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QList<QByteArray>>("requests");
        QTest::addColumn<int>("runs");

        const QStringList youku = {reeltest::withBase(reeltest::kYoukuText2, m_server.base()), reeltest::kYoukuText3};
        const QStringList site56 = {reeltest::k56Text5, reeltest::k56Text6};
        const QStringList youkuBoxes = {"Text2", "Text3", "Text5", "Text6", "Text8"};
        const QStringList boxes56 = {"Text5", "Text6", "Text2", "Text3", "Text8"};
        const QList<QByteArray> youkuEpisodes = reeltest::kYoukuRequests.mid(reeltest::kYoukuListing.size());
        const QList<QByteArray> episodes56 = reeltest::k56Requests.mid(reeltest::k56Listing.size());
        QTest::newRow("Youku, then Youku again")
            << "Command1"
            << "Command1" << youkuBoxes << youku + QStringList{"", "", ""} << reeltest::kYoukuRequests << 1;
        // The second runs at the first yield: after the first episode line, before its page.
        QTest::newRow("Youku, then 56") << "Command1"
                                        << "Command2" << youkuBoxes << youku + site56 + QStringList{""}
                                        << reeltest::kYoukuListing + reeltest::k56Requests + youkuEpisodes << 2;
        QTest::newRow("Youku, then Tudou")
            << "Command1"
            << "Command3" << youkuBoxes << youku + QStringList{"", "", reeltest::kTudouText8}
            << reeltest::kYoukuListing + QList<QByteArray>{reeltest::kTudouFeed} + youkuEpisodes << 2;
        QTest::newRow("56, then 56 again")
            << "Command2"
            << "Command2" << boxes56 << site56 + QStringList{"", "", ""} << reeltest::k56Requests << 1;
        QTest::newRow("56, then Youku") << "Command2"
                                        << "Command1" << boxes56 << site56 + youku + QStringList{""}
                                        << reeltest::k56Listing + reeltest::kYoukuRequests + episodes56 << 2;
    }
    void secondClickDuringRun()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, expected);
        QFETCH(QList<QByteArray>, requests);
        QFETCH(int, runs);

        Form1 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *firstButton = uikit::control<QPushButton>(&w, qPrintable(first));
        auto *secondButton = uikit::control<QPushButton>(&w, qPrintable(second));
        QSignalSpy started(&w, &Form1::collectionStarted);
        QSignalSpy finished(&w, &Form1::collectionFinished);
        // For each click on the second button: had every run started so far finished?
        QList<bool> secondAfterRuns;
        connect(secondButton, &QPushButton::clicked, this,
                [&] { secondAfterRuns << (finished.size() == started.size()); });

        // Waits in the event queue until the first yield lets the window handle input.
        testsupport::StartLog log;
        QMetaObject::invokeMethod(secondButton, "click", Qt::QueuedConnection);
        firstButton->click();

        QVERIFY2(secondAfterRuns.value(0, true) == false, "the second click came after the run");
        QCOMPARE(started.size(), runs);
        QCOMPARE(finished.size(), runs);
        // The second run, where there is one, ends inside the first.
        QCOMPARE(finished.last().value(0).toString(), first);
        QVERIFY(!w.isCollecting());
        for (int i = 0; i < boxes.size(); ++i)
            QCOMPARE(uikit::control<TextBox>(&w, qPrintable(boxes[i]))->text(), expected[i]);
        checkRequests(log, m_server.targets(), requests);
    }

    // Closing the window while a second run goes on inside the first stops both at
    // their next step; the window then runs again as usual.
    void closeDuringNestedRun()
    {
        Form1 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList finishedOrder;
        connect(&w, &Form1::collectionFinished, this, [&](const QString &c) { finishedOrder << c; });
        // At the second run's first yield, once its first line is in.
        bool secondStarted = false, closed = false;
        connect(&w, &Form1::collectionStarted, this,
                [&](const QString &c) { secondStarted = secondStarted || c == QLatin1String("Command2"); });
        connect(&w, &Form1::collectionYielded, this, [&] {
            if (secondStarted && !std::exchange(closed, true))
                w.close();
        });
        testsupport::StartLog log;
        QMetaObject::invokeMethod(uikit::control<QPushButton>(&w, "Command2"), "click", Qt::QueuedConnection);
        uikit::control<QPushButton>(&w, "Command1")->click();

        auto firstLine = [](const QString &text) { return text.section(QStringLiteral("\r\n"), 0, 0) + "\r\n"; };
        const QString youku = reeltest::withBase(reeltest::kYoukuText2, m_server.base());
        QCOMPARE(finishedOrder, (QStringList{"Command2", "Command1"}));
        QVERIFY(!w.isCollecting());
        QCOMPARE(uikit::control<TextBox>(&w, "Text2")->text(), firstLine(youku));
        QCOMPARE(uikit::control<TextBox>(&w, "Text3")->text(), QString());
        QCOMPARE(uikit::control<TextBox>(&w, "Text5")->text(), firstLine(reeltest::k56Text5));
        QCOMPARE(uikit::control<TextBox>(&w, "Text6")->text(), QString());
        checkRequests(log, m_server.targets(), reeltest::kYoukuListing + reeltest::k56Listing);

        w.show();
        uikit::control<QPushButton>(&w, "Command2")->click();
        QCOMPARE(uikit::control<TextBox>(&w, "Text5")->text(), reeltest::k56Text5);
        QCOMPARE(uikit::control<TextBox>(&w, "Text6")->text(), reeltest::k56Text6);
    }

    // A slow episode site: the clicks come while the first run waits for an episode
    // page. The other tab's "采集" runs at the next yield and completes its boxes; the
    // first run's own "采集" starts nothing; the first run then completes its boxes.
    void clickDuringSlowEpisode_data()
    {
        QTest::addColumn<QString>("second");  // the other tab's command, or the first's own
        QTest::addColumn<int>("secondTab");
        QTest::addColumn<int>("runs");
        QTest::newRow("56 during Youku") << "Command2" << 1 << 2;
        QTest::newRow("Tudou during Youku") << "Command3" << 2 << 2;
        QTest::newRow("Youku during Youku") << "Command1" << 0 << 1;
    }
    void clickDuringSlowEpisode()
    {
        QFETCH(QString, second);
        QFETCH(int, secondTab);
        QFETCH(int, runs);

        reeltest::SlowSite site;
        const QString b = site.base();
        site.setDelay(std::chrono::milliseconds(400));
        site.serve("/playlist_show/id_750026_orderby_9_page_1.html", reeltest::page("youku/list1.html", b), false);
        site.serve("/playlist_show/id_750026_orderby_9_page_2.html", reeltest::page("youku/list2.html", b), false);
        site.serve("/v_show/id_XMA1.html", reeltest::page("youku/video1.html", b), true);
        site.serve("/v_show/id_XMA3.html", reeltest::page("youku/video3.html", b), true);
        site.serve("/w48/album-p-1_aid-3319826.html", reeltest::page("site56/album1.html", b), false);
        site.serve("/w48/album-p-2_aid-3319826.html", reeltest::page("site56/album2.html", b), false);
        for (int i = 1; i <= 3; ++i)
            site.serve(QStringLiteral("/w48/play_album-aid-3319826_vid-MTE%1.html").arg(i).toLatin1(),
                       reeltest::page(QStringLiteral("site56/video%1.html").arg(i), b), true);
        site.serve(reeltest::kTudouFeed, reeltest::page("tudou/feed.xml", b), false);

        Form1 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *sstab = uikit::control<QTabWidget>(&w, "SSTab1");
        uikit::control<QLineEdit>(&w, "Text1")->setText(b + reeltest::kYoukuPath);
        uikit::control<QLineEdit>(&w, "Text4")->setText(b + reeltest::k56Path);
        uikit::control<QLineEdit>(&w, "Text7")->setText(b + reeltest::kTudouPath);
        sstab->setCurrentIndex(0);
        QStringList events;
        connect(&w, &Form1::collectionStarted, this, [&](const QString &c) { events << "start " + c; });
        connect(&w, &Form1::collectionFinished, this, [&](const QString &c) { events << "end " + c; });
        // While the first episode page is on its way (it is asked for right after the
        // first yield): the user turns to the other tab and clicks its "采集".
        bool clicked = false;
        connect(&w, &Form1::collectionYielded, this, [&] {
            events << "yield";
            if (events.size() != 2)
                return;
            QTimer::singleShot(100, &w, [&] {
                clicked = true;
                events << "click";
                sstab->setCurrentIndex(secondTab);
                uikit::control<QPushButton>(&w, qPrintable(second))->click();
            });
        });
        testsupport::StartLog log;
        uikit::control<QPushButton>(&w, "Command1")->click();
        QVERIFY(clicked);

        const QString youku2 = reeltest::withBase(reeltest::kYoukuText2, b);
        QCOMPARE(uikit::control<TextBox>(&w, "Text2")->text(), youku2);
        QCOMPARE(uikit::control<TextBox>(&w, "Text3")->text(), reeltest::kYoukuText3);
        const bool ran56 = second == QLatin1String("Command2");
        const bool ranTudou = second == QLatin1String("Command3");
        QCOMPARE(uikit::control<TextBox>(&w, "Text5")->text(), ran56 ? reeltest::k56Text5 : QString());
        // The window's 56 base address is the other server's: the slow site's stays in
        // front of each flash address.
        QCOMPARE(uikit::control<TextBox>(&w, "Text6")->text(),
                 ran56 ? QString(reeltest::k56Text6).replace(QStringLiteral("$"), QStringLiteral("$") + b) : QString());
        QCOMPARE(uikit::control<TextBox>(&w, "Text8")->text(), ranTudou ? reeltest::kTudouText8 : QString());

        // The click came during the first episode's fetch (after the first yield) and
        // was taken at the second yield, after the first episode page was in.
        QStringList expectedEvents = {"start Command1", "yield", "click"};
        if (ran56)
            expectedEvents << "start Command2"
                           << "yield"
                           << "yield"
                           << "yield"
                           << "end Command2";
        if (ranTudou)
            expectedEvents << "start Command3"
                           << "end Command3";
        expectedEvents << "yield"
                       << "yield"
                       << "end Command1";
        QCOMPARE(events, expectedEvents);
        QCOMPARE(int(events.filter(QStringLiteral("start")).size()), runs);

        // The next episode page was sent as the first one came in, before the second
        // yield. The run that yield started put it aside (nothing drives the first
        // run's fetches meanwhile) and made its own requests; the first run then asked
        // for it again.
        QList<QByteArray> requests
            = {reeltest::kYoukuListing + QList<QByteArray>{"/v_show/id_XMA1.html", "/v_show/id_XMA3.html"}};
        if (ran56)
            requests << reeltest::k56Requests;
        if (ranTudou)
            requests << reeltest::kTudouFeed;
        if (runs > 1)
            requests << "/v_show/id_XMA3.html";
        checkRequests(log, site.targets(), requests);
    }

    // A run begun at another's yield may take longer than a fetch may: the page the
    // first run had sent ahead before that yield must not run out of time meanwhile.
    void nestedRunOutlastsAFetchsTime()
    {
        const webreq::Limits saved = webreq::limits();
        webreq::Limits l = saved;
        l.connectTimeout = std::chrono::milliseconds(1000);
        l.idleTimeout = std::chrono::milliseconds(1000);
        l.totalTimeout = std::chrono::milliseconds(800);
        webreq::setLimits(l);
        struct Restore {
            webreq::Limits l;
            ~Restore() { webreq::setLimits(l); }
        } restore{saved};

        reeltest::SlowSite site;
        const QString b = site.base();
        site.setDelay(std::chrono::milliseconds(300));
        site.serve("/playlist_show/id_750026_orderby_9_page_1.html", reeltest::page("youku/list1.html", b), false);
        site.serve("/playlist_show/id_750026_orderby_9_page_2.html", reeltest::page("youku/list2.html", b), false);
        site.serve("/v_show/id_XMA1.html", reeltest::page("youku/video1.html", b), true);
        site.serve("/v_show/id_XMA3.html", reeltest::page("youku/video3.html", b), true);
        site.serve("/w48/album-p-1_aid-3319826.html", reeltest::page("site56/album1.html", b), false);
        site.serve("/w48/album-p-2_aid-3319826.html", reeltest::page("site56/album2.html", b), false);
        for (int i = 1; i <= 3; ++i)
            site.serve(QStringLiteral("/w48/play_album-aid-3319826_vid-MTE%1.html").arg(i).toLatin1(),
                       reeltest::page(QStringLiteral("site56/video%1.html").arg(i), b), true);

        Form1 w;
        w.show();
        uikit::control<QLineEdit>(&w, "Text1")->setText(b + reeltest::kYoukuPath);
        uikit::control<QLineEdit>(&w, "Text4")->setText(b + reeltest::k56Path);
        QElapsedTimer nested;
        qint64 nestedTook = -1;
        connect(&w, &Form1::collectionStarted, this, [&](const QString &c) {
            if (c == QLatin1String("Command2"))
                nested.start();
        });
        connect(&w, &Form1::collectionFinished, this, [&](const QString &c) {
            if (c == QLatin1String("Command2"))
                nestedTook = nested.elapsed();
        });
        // Taken at the first yield that comes after the first episode page is in, when
        // the next one is on its way.
        bool clicked = false;
        connect(&w, &Form1::collectionYielded, this, [&] {
            if (!std::exchange(clicked, true))
                QMetaObject::invokeMethod(uikit::control<QPushButton>(&w, "Command2"), "click", Qt::QueuedConnection);
        });
        uikit::control<QPushButton>(&w, "Command1")->click();

        QVERIFY2(nestedTook > l.totalTimeout.count(), qPrintable(QString::number(nestedTook)));
        QCOMPARE(uikit::control<TextBox>(&w, "Text5")->text(), reeltest::k56Text5);
        QCOMPARE(uikit::control<TextBox>(&w, "Text2")->text(), reeltest::withBase(reeltest::kYoukuText2, b));
        QCOMPARE(uikit::control<TextBox>(&w, "Text3")->text(), reeltest::kYoukuText3);
    }

    // A mistake in a marker table of the settings file is told in a box when a
    // collection starts, naming the file and the entry, once per run of the program.
    void markerMistakesToldInABox()
    {
        const QString path = settingsfile::path(QStringLiteral("reelgather"));
        {
            QSettings ini(path, QSettings::IniFormat);
            ini.setValue(QStringLiteral("markers.tudoo/itemStart"), QStringLiteral("<item>"));
            ini.sync();
            QCOMPARE(ini.status(), QSettings::NoError);
        }
        QStringList messages;
        uikit::setMessageHook([&](QWidget *, const QString &text, const QString &) { messages << text; });
        struct Restore {
            QString path;
            ~Restore()
            {
                uikit::setMessageHook({});
                QSettings ini(path, QSettings::IniFormat);
                ini.remove(QStringLiteral("markers.tudoo"));
            }
        } restore{path};
        Form1 w;
        w.show();
        // An empty Tudou address collects nothing: the run only reads its tables.
        uikit::control<QLineEdit>(&w, "Text7")->clear();
        testsupport::StderrCapture err;
        uikit::control<QPushButton>(&w, "Command3")->click();
        const QList<QByteArray> lines = err.linesStartingWith("reelgather:");
        QCOMPARE(lines.size(), 1);
        QCOMPARE(messages, QStringList{settingsfile::markerProblemsMessage({QString::fromLocal8Bit(lines[0])})});
        QVERIFY(messages[0].contains(QStringLiteral("[markers.tudoo]")));
        QVERIFY(messages[0].contains(path));
        messages.clear();
        uikit::control<QPushButton>(&w, "Command3")->click();
        QCOMPARE(messages, QStringList());
    }

private:
    LoopbackServer m_server;
    QStringList m_opened;
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
