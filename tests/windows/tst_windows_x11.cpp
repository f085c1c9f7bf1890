// The three windows on a real X server (the test's own Xvfb, the xcb backend), driven
// by real pointer clicks and a clipboard that another process owns:
// - a click at the left end, the middle and the right end of every input box puts the
//   focus into that box (no label lying over a box takes its clicks);
// - Tab in a multi-line box moves the focus on and types nothing;
// - text pasted from another program has its lone LFs read as CR LF, text copied from
//   our boxes keeps its exact breaks, there and in another program;
// - a one-line box's primary selection carries the model's text;
// - a click made while a command waits on the network reaches its button only when
//   the command has ended.

#include "clipharvest/form1.h"
#include "faultserver.h"
#include "flvpicker/tform1.h"
#include "reelgather/form1.h"
#include "uikit/control.h"
#include "uikit/messagebox.h"
#include "uikit/textbox.h"
#include "xdisplay.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <functional>
#include <memory>

using uikit::control;
using uikit::TextBox;

namespace {

testsupport::Xvfb *g_x = nullptr;

std::unique_ptr<QWidget> makeWindow(const QString &program)
{
    if (program == QLatin1String("flvpicker"))
        return std::make_unique<TForm1>();
    if (program == QLatin1String("clipharvest"))
        return std::make_unique<clipharvest::Form1>();
    return std::make_unique<reelgather::Form1>();
}

// The input boxes the user sees: line editors and the text areas of multi-line boxes.
QList<QWidget *> inputBoxes(QWidget *window)
{
    QList<QWidget *> boxes;
    for (QLineEdit *e : window->findChildren<QLineEdit *>())
        if (e->isVisibleTo(window) && !qobject_cast<QTabWidget *>(e->parentWidget()))
            boxes << e;
    for (QPlainTextEdit *e : window->findChildren<QPlainTextEdit *>())
        if (e->isVisibleTo(window))
            boxes << e;
    return boxes;
}

QString nameOf(QWidget *w)
{
    // A shared box's editor has no name of its own; the box has the designer name.
    for (QWidget *p = w; p; p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_")))
            return p->objectName();
    return QStringLiteral("?");
}

QByteArray hex(const QString &text)
{
    return text.toUtf8().toHex();
}

QString visible(QString s)
{
    s.replace(u'\r', QStringLiteral("\\r"));
    s.replace(u'\n', QStringLiteral("\\n"));
    return s;
}

QProcessEnvironment onDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(g_x->display()));
    return environment;
}

// What another program reads from the clipboard (or the primary selection).
struct Read {
    QString plain, exact;
    bool hasExact = false;
};
Read readElsewhere(bool selection)
{
    QProcess peer;
    peer.setProgram(QStringLiteral(CLIPBOARDPEER));
    peer.setArguments({selection ? QStringLiteral("read-selection") : QStringLiteral("read")});
    peer.setProcessEnvironment(onDisplay());
    peer.start();
    Read r;
    // Our process serves the clipboard: its event loop must run while the peer asks.
    QElapsedTimer clock;
    clock.start();
    while (peer.state() != QProcess::NotRunning && clock.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        peer.waitForFinished(20);
    }
    for (const QByteArray &line : peer.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 2 || parts[1] == "-")
            continue;
        const QString text = QString::fromUtf8(QByteArray::fromHex(parts[1]));
        if (parts[0] == "plain")
            r.plain = text;
        else if (parts[0] == "exact") {
            r.exact = text;
            r.hasExact = true;
        }
    }
    return r;
}

// A row for each of the three windows.
void everyProgram()
{
    QTest::addColumn<QString>("program");
    for (const char *p : {"flvpicker", "clipharvest", "reelgather"})
        QTest::newRow(p) << QString::fromLatin1(p);
}

}  // namespace

class TstWindowsX11 : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::XHands> hands;

    // Shows the window and makes it the active one, as a user's window is.
    static bool bringUp(QWidget *window)
    {
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            return false;
        window->activateWindow();
        return QTest::qWaitForWindowActive(window);
    }

    // Each tab of a tabbed window in turn (flvpicker has one page).
    static void forEachPage(const QString &program, QWidget *window, const std::function<void(const QString &)> &visit)
    {
        if (program == QLatin1String("flvpicker")) {
            visit(QStringLiteral("window"));
            return;
        }
        auto *tabs = control<QTabWidget>(window, "SSTab1");
        for (int t = 0; t < tabs->count(); ++t) {
            tabs->setCurrentIndex(t);
            QCoreApplication::processEvents();
            visit(tabs->tabText(t));
        }
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        hands = std::make_unique<testsupport::XHands>(g_x->display());
        QVERIFY(hands->ok());
    }

    void clicksPutTheFocusIntoEveryBox_data() { everyProgram(); }

    void clicksPutTheFocusIntoEveryBox()
    {
        QFETCH(QString, program);
        const std::unique_ptr<QWidget> window = makeWindow(program);
        QVERIFY(bringUp(window.get()));
        QStringList missed;
        int clicks = 0;
        forEachPage(program, window.get(), [&](const QString &page) {
            const QList<QWidget *> boxes = inputBoxes(window.get());
            for (QWidget *box : boxes) {
                auto *plain = qobject_cast<QPlainTextEdit *>(box);
                QWidget *area = plain ? plain->viewport() : box;
                const int y = area->height() / 2;
                for (const int x : {3, area->width() / 2, area->width() - 4}) {
                    // The focus starts somewhere else each time.
                    QWidget *other = boxes.first() == box ? boxes.last() : boxes.first();
                    other->setFocus(Qt::OtherFocusReason);
                    if (other == box)
                        window->setFocus(Qt::OtherFocusReason);
                    QTRY_VERIFY(QApplication::focusWidget() != box);
                    QVERIFY(hands->click(area->mapToGlobal(QPoint(x, y))));
                    ++clicks;
                    if (!QTest::qWaitFor([&] { return QApplication::focusWidget() == box; }, 5000))
                        missed << QStringLiteral("%1 %2 at x=%3 (focus: %4)")
                                      .arg(page, nameOf(box))
                                      .arg(x)
                                      .arg(QApplication::focusWidget() ? nameOf(QApplication::focusWidget())
                                                                       : QStringLiteral("none"));
                }
            }
        });
        QVERIFY(clicks >= 9);
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QStringLiteral("; "))));
    }

    void tabLeavesEveryMultiLineBox_data() { everyProgram(); }

    void tabLeavesEveryMultiLineBox()
    {
        QFETCH(QString, program);
        const std::unique_ptr<QWidget> window = makeWindow(program);
        QVERIFY(bringUp(window.get()));
        // flvpicker's memos follow its tab order: Memo1 0, Memo2 1, Button1 2; Memo4 19, RadioButton5 20.
        const QMap<QString, QString> next = {{QStringLiteral("Memo1"), QStringLiteral("Memo2")},
                                             {QStringLiteral("Memo2"), QStringLiteral("Button1")},
                                             {QStringLiteral("Memo4"), QStringLiteral("RadioButton5")}};
        QStringList wrong;
        int boxes = 0;
        forEachPage(program, window.get(), [&](const QString &page) {
            for (QPlainTextEdit *editor : window->findChildren<QPlainTextEdit *>()) {
                if (!editor->isVisibleTo(window.get()))
                    continue;
                auto *box = qobject_cast<TextBox *>(editor->parentWidget());
                if (!box)
                    continue;
                ++boxes;
                const QString name = box->objectName();
                const QString before = box->text();
                editor->setFocus(Qt::TabFocusReason);
                if (!QTest::qWaitFor([&] { return QApplication::focusWidget() == editor; }, 5000)) {
                    wrong << page + QLatin1Char(' ') + name + QStringLiteral(" takes no focus");
                    continue;
                }
                QTest::keyClick(editor, Qt::Key_Tab);
                QWidget *now = QApplication::focusWidget();
                if (box->text() != before)
                    wrong << page + QLatin1Char(' ') + name + QStringLiteral(" took the tab as text");
                if (now == editor)
                    wrong << page + QLatin1Char(' ') + name + QStringLiteral(" kept the focus");
                else if (program == QLatin1String("flvpicker") && next.contains(name) && now
                         && nameOf(now) != next.value(name))
                    wrong << name + QStringLiteral(" passed the focus to ") + nameOf(now);
            }
        });
        QVERIFY(boxes >= 3);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    void pasteFromAnotherProgram_data()
    {
        QTest::addColumn<bool>("ours");  // put there by one of our boxes
        QTest::addColumn<bool>("multiLine");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lines with LF") << false << true << "第1集$a\n第2集$b\n第3集$c\n"
                                       << "第1集$a\r\n第2集$b\r\n第3集$c\r\n";
        QTest::newRow("CR LF and a lone CR stay") << false << true << "a\r\nb\rc\nd"
                                                  << "a\r\nb\rc\r\nd";
        QTest::newRow("from our box: every break exact") << true << true << "a\nb\r\nc\rd\n"
                                                         << "a\nb\r\nc\rd\n";
        QTest::newRow("one-line box: the first line") << false << false << "x\ny"
                                                      << "x";
    }

    void pasteFromAnotherProgram()
    {
        QFETCH(bool, ours);
        QFETCH(bool, multiLine);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QWidget window;
        window.resize(300, 200);
        auto *box = new TextBox(multiLine ? TextBox::MultiLine : TextBox::OneLine, &window);
        box->setGeometry(10, 10, 280, multiLine ? 180 : 24);
        QVERIFY(bringUp(&window));

        QProcess peer;
        peer.setProgram(QStringLiteral(CLIPBOARDPEER));
        peer.setArguments(
            {ours ? QStringLiteral("own-exact") : QStringLiteral("own-plain"), QString::fromLatin1(hex(text))});
        peer.setProcessEnvironment(onDisplay());
        peer.start();
        QVERIFY(peer.waitForStarted());
        QVERIFY(peer.waitForReadyRead(30000));
        QCOMPARE(peer.readLine().trimmed(), QByteArray("owned"));
        QTRY_VERIFY_WITH_TIMEOUT(
            !QGuiApplication::clipboard()->ownsClipboard() && QGuiApplication::clipboard()->text() == text, 30000);
        box->setFocus();
        QTest::keySequence(box->editor(), QKeySequence::Paste);
        QCOMPARE(visible(box->text()), visible(expected));
        peer.closeWriteChannel();
        QVERIFY(peer.waitForFinished(30000));
    }

    // A copy from one of our boxes reaches another program with its exact breaks as
    // text/plain, and again under our own format for our other programs.
    void copyToAnotherProgram()
    {
        QWidget window;
        window.resize(300, 200);
        auto *box = new TextBox(TextBox::MultiLine, &window);
        box->setGeometry(10, 10, 280, 180);
        QVERIFY(bringUp(&window));
        const QString text = QStringLiteral("甲\nb\r\nc\rd");
        box->setText(text);
        box->setFocus();
        box->selectAll();
        QTest::keySequence(box->editor(), QKeySequence::Copy);
        const Read r = readElsewhere(false);
        QCOMPARE(visible(r.plain), visible(text));
        QVERIFY(r.hasExact);
        QCOMPARE(visible(r.exact), visible(text));
    }

    // Selecting in a one-line box with the pointer offers the model's text, breaks and
    // all, as the primary selection; another program pastes that with its middle button.
    void oneLinePrimarySelectionIsTheModel()
    {
        QWidget window;
        window.resize(400, 60);
        auto *box = new TextBox(TextBox::OneLine, &window);
        box->setGeometry(10, 10, 380, 28);
        QVERIFY(bringUp(&window));
        const QString text = QStringLiteral("提示：总共有3个数据。\r\n　　　成功生成2集电影！");
        box->setText(text);
        QLineEdit *line = box->lineEdit();
        const int y = line->height() / 2;
        QVERIFY(hands->drag(line->mapToGlobal(QPoint(2, y)), line->mapToGlobal(QPoint(line->width() - 2, y))));
        QTRY_VERIFY_WITH_TIMEOUT(line->selectedText() == line->text(), 5000);
        const Read r = readElsewhere(true);
        QCOMPARE(visible(r.plain), visible(text));
    }

    // clipharvest 新浪博客 正序 waits on an album page; a real click on its 清空 meanwhile
    // does nothing until the command has ended, and then it acts.
    void aClickDuringAWaitWaitsForTheCommand()
    {
        testsupport::FaultServer server;
        testsupport::Misbehaviour m;
        m.fault = testsupport::Fault::NoAnswer;
        m.holdMs = 1500;
        server.setFault("*", m);
        bool commandEnded = false;
        uikit::setMessageHook([&](QWidget *, const QString &, const QString &) { commandEnded = true; });
        clipharvest::Form1 form;
        QVERIFY(bringUp(&form));
        control<QTabWidget>(&form, "SSTab1")->setCurrentIndex(2);
        control<TextBox>(&form, "Text8")->setText(server.url(QStringLiteral("a/1215459.html")));
        auto *clear = control<QPushButton>(&form, "Command17");
        int clicks = 0;
        bool clickedBeforeTheEnd = false;
        connect(clear, &QPushButton::clicked, this, [&] {
            ++clicks;
            clickedBeforeTheEnd = clickedBeforeTheEnd || !commandEnded;
        });
        bool clickSent = false;
        // Once the album page is asked for, the user clicks 清空.
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, this, [&] {
            if (!clickSent && !server.targets().isEmpty()) {
                clickSent = hands->click(clear->mapToGlobal(clear->rect().center()));
                watcher.stop();
            }
        });
        watcher.start(20);
        control<QPushButton>(&form, "Command6")->click();
        uikit::setMessageHook({});
        QVERIFY(clickSent);
        QVERIFY(commandEnded);
        QTRY_COMPARE_WITH_TIMEOUT(clicks, 1, 10000);
        QVERIFY(!clickedBeforeTheEnd);
    }
};

int main(int argc, char *argv[])
{
    testsupport::Xvfb x;
    if (!x.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(x.error()));
        return 1;
    }
    g_x = &x;
    qputenv("DISPLAY", x.display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TstWindowsX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windows_x11.moc"
