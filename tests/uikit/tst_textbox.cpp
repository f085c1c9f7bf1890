// The exact-text box, driven as a user drives it: real editors, offscreen, keys and
// the clipboard. Every edit must change the model by exactly what the user changed.

#include "timing.h"
#include "uikit/textbox.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <memory>

using uikit::TextBox;

// The data tables carry a Kind from addColumn and addRow to QFETCH as a metatype, which this
// declaration provides.
Q_DECLARE_METATYPE(TextBox::Kind)

namespace {

// Where a model position shows: one place less for each CR LF before it, in either
// kind (a paragraph break or a space stands for the pair). A position past the end
// (a selection made for a longer text, before an edit shortened it) is the end.
int shownAt(const QString &model, int modelPos)
{
    modelPos = std::min(modelPos, int(model.size()));
    int shown = modelPos;
    // Counts a pair once both of its characters lie before the position. For "a\rb\nc\r\nd",
    // position 7 (before the d) gives 7 - 1 = 6, and position 6, between the CR and the LF, gives
    // 6 as well, because the loop stops before it sees the LF. With modelPos held to the size
    // above, at(i + 1) stays inside the text.
    for (int i = 0; i + 1 < modelPos; ++i)
        if (model.at(i) == u'\r' && model.at(i + 1) == u'\n')
            --shown;
    return shown;
}

// Writes each CR and LF out as a backslash and a letter, so that a failed comparison shows which
// kind of break differs instead of printing a line end that looks the same for both.
QString visible(QString s)
{
    s.replace(u'\r', QStringLiteral("\\r"));
    s.replace(u'\n', QStringLiteral("\\n"));
    return s;
}

// A shown window with one TextBox in it, plus the means to drive it as a user would. The window is
// the box's parent and deletes it, so the bare box pointer is good for as long as the Box lives.
// The window is declared first because the box is constructed with it as parent.
struct Box {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    TextBox *box;

    explicit Box(TextBox::Kind kind) : box(new TextBox(kind, window.get()))
    {
        window->resize(400, 300);
        // The one-line box gets the height of a single line and the multi-line one nearly the
        // whole window, which leaves room for a view that scrolls and for drops below a short
        // text.
        box->setGeometry(10, 10, 380, kind == TextBox::OneLine ? 24 : 280);
        window->show();
        // Keys, the clipboard shortcuts and the cursor need a window that is really up, so
        // activation and focus wait for the exposure.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        box->setFocus();
    }

    // Takes model positions and puts the selection where they show, because the editor holds one
    // character for a CR LF. In "a\rb\nc\r\nd" the model range 1 to 7 becomes 1 to 6 in the
    // editor. Equal positions just place the cursor. Reading lineEdit() or plainTextEdit() through
    // the box also brings text that was appended and is still waiting into the editor.
    void select(int modelFrom, int modelTo)
    {
        const int from = shownAt(box->text(), modelFrom), to = shownAt(box->text(), modelTo);
        if (QLineEdit *line = box->lineEdit()) {
            line->setCursorPosition(from);
            if (to != from)
                line->setSelection(from, to - from);
        } else {
            QTextCursor cursor = box->plainTextEdit()->textCursor();
            cursor.setPosition(from);
            cursor.setPosition(to, QTextCursor::KeepAnchor);
            box->plainTextEdit()->setTextCursor(cursor);
        }
    }

    // A plain text edit is a scroll area and gets its drag events on the viewport; the line edit
    // gets them itself. editor() alone would be the wrong receiver for the multi-line box.
    QWidget *target() const { return box->plainTextEdit() ? box->plainTextEdit()->viewport() : box->editor(); }

    // A drop of text from one of our boxes (exact), or from another program.
    void drop(const QString &text, bool fromOurBox = true)
    {
        // At the bottom right of the editing area: the end of a short text.
        QMimeData data;
        data.setText(text);
        // The extra format carries the text exactly, breaks included. Without it the box has the
        // plain text to go by and treats the breaks as foreign: the "drop from another program"
        // row drops "B\nC\r\nD\rE\n" and gets "B\r\nC\r\nD\rE\r\n", so a lone LF becomes CR LF
        // while a lone CR stays.
        if (fromOurBox)
            data.setData(TextBox::exactTextFormat(), text.toUtf8());
        const QPointF at(target()->width() - 4, target()->height() - 4);
        // Enter, move and drop go out in this order because QApplication passes a move or a drop
        // on to the widget that accepted the enter; a drop sent by itself would reach nobody.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target(), &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target(), &move);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target(), &dropped);
    }

    // Carries out one step of a test row. A step is either a bare word such as "bs", or a prefix
    // up to a colon with the rest as its text, which is taken as it stands: "type: " types one
    // space. mid() skips the prefix, 5 characters for "type:" and 12 for "foreigndrop:". A word
    // not listed here fails the test, so a misspelt step can't pass as one that did nothing.
    void run(const QString &step)
    {
        QWidget *keys = box->editor();
        if (step.startsWith(QLatin1String("type:")))
            QTest::keyClicks(keys, step.mid(5));
        else if (step.startsWith(QLatin1String("key:"))) {  // a key that types any character
            // Built by hand with the character as the event's text and no known key, so that
            // characters which no key stands for, such as U+2028, can be typed as well.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, step.mid(4));
            QApplication::sendEvent(keys, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, step.mid(4));
            QApplication::sendEvent(keys, &release);
        } else if (step == QLatin1String("bs"))
            QTest::keyClick(keys, Qt::Key_Backspace);
        else if (step == QLatin1String("del"))
            QTest::keyClick(keys, Qt::Key_Delete);
        else if (step == QLatin1String("enter"))
            QTest::keyClick(keys, Qt::Key_Return);
        else if (step == QLatin1String("paste"))
            QTest::keySequence(keys, QKeySequence::Paste);
        else if (step == QLatin1String("cut"))
            QTest::keySequence(keys, QKeySequence::Cut);
        else if (step == QLatin1String("undo"))
            QTest::keySequence(keys, QKeySequence::Undo);
        else if (step == QLatin1String("redo"))
            QTest::keySequence(keys, QKeySequence::Redo);
        else if (step.startsWith(QLatin1String("ime:"))) {
            // The whole string arrives in one event as committed text, with no composing text
            // before it. The editor therefore inserts several characters, and perhaps a break, as
            // one edit that did not come from a key.
            QInputMethodEvent event;
            event.setCommitString(step.mid(4));
            QApplication::sendEvent(keys, &event);
        } else if (step.startsWith(QLatin1String("drop:")))
            drop(step.mid(5));
        else if (step.startsWith(QLatin1String("foreigndrop:")))
            drop(step.mid(12), false);
        else if (step == QLatin1String("selectall"))
            QTest::keySequence(keys, QKeySequence::SelectAll);
        else if (step == QLatin1String("up"))
            QTest::keyClick(keys, Qt::Key_Up);
        else if (step == QLatin1String("down"))
            QTest::keyClick(keys, Qt::Key_Down);
        else if (step == QLatin1String("left"))
            QTest::keyClick(keys, Qt::Key_Left);
        else if (step == QLatin1String("right"))
            QTest::keyClick(keys, Qt::Key_Right);
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
};

// Adds one row for each kind of box from the same start, selection and steps, with an expected
// text for each. They differ where breaks come in: the one-line box takes a paste or a drop up to
// its first break and inserts nothing for Enter. The values must follow the order of the columns
// in edits_data().
void bothKinds(const char *name, const QString &start, int from, int to, const QStringList &steps,
               const QString &clipboard, const QString &multi, const QString &one)
{
    QTest::addRow("multi-line: %s", name) << TextBox::MultiLine << start << from << to << steps << clipboard << multi;
    QTest::addRow("one-line: %s", name) << TextBox::OneLine << start << from << to << steps << clipboard << one;
}

// For rows where both kinds must end with the same text. The clipboard is empty here, so a row
// with a "paste" step needs the longer form.
void bothKinds(const char *name, const QString &start, int from, int to, const QStringList &steps,
               const QString &expected)
{
    bothKinds(name, start, from, to, steps, QString(), expected, expected);
}

}  // namespace

// Runs each test on a Box of its own. A slot whose name ends in _data gives the rows for the test
// it is named after, and initTestCase_data() multiplies all of them by the block sizes. What
// outlives a test is the clipboard and the block size; init() sets the size again, and a test that
// reads the clipboard first puts something there itself or copies into it.
class TestTextBox : public QObject {
    Q_OBJECT
private slots:
    // Every test with a block of the editor's document a line, a few lines (each edit
    // near a seam between blocks) and as many as the box puts there of its own.
    void initTestCase_data()
    {
        // Global data: QtTest runs each test function, with all of its own rows, once for each row
        // given here, so three times in all.
        QTest::addColumn<int>("linesPerBlock");
        QTest::newRow("a line a block") << 1;
        QTest::newRow("two lines a block") << 2;
        QTest::newRow("the box's own") << uikit::detail::kLinesPerBlock;
    }

    // QtTest calls this before each row of each test. The size is set here, before the test builds
    // its Box, because it belongs to the process and not to a box; a box would otherwise start
    // with the size of the row before.
    void init()
    {
        QFETCH_GLOBAL(int, linesPerBlock);
        uikit::detail::setLinesPerBlock(linesPerBlock);
    }

    // Each row reads: set start, select from..to, put clipboard on the clipboard, run the steps,
    // compare with expected. Positions count a CR LF as two characters, as the model does, so in
    // the text called mixed 5 is before the CR LF, 7 after it and 8 the end.
    void edits_data()
    {
        QTest::addColumn<TextBox::Kind>("kind");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("from");  // model positions of the selection (or cursor)
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("expected");

        const QString mixed = QStringLiteral("a\rb\nc\r\nd");  // a lone CR, a lone LF, a CR LF
        bothKinds("type at the start", mixed, 0, 0, {"type:Z"}, QStringLiteral("Za\rb\nc\r\nd"));
        bothKinds("type after a lone CR", mixed, 2, 2, {"type:Z"}, QStringLiteral("a\rZb\nc\r\nd"));
        bothKinds("type before a lone LF", mixed, 3, 3, {"type:Z"}, QStringLiteral("a\rbZ\nc\r\nd"));
        bothKinds("type after a CR LF", mixed, 7, 7, {"type:Z"}, QStringLiteral("a\rb\nc\r\nZd"));
        bothKinds("type before a CR LF", mixed, 5, 5, {"type:Z"}, QStringLiteral("a\rb\ncZ\r\nd"));
        bothKinds("type at the end", mixed, 8, 8, {"type:Z"}, QStringLiteral("a\rb\nc\r\ndZ"));
        bothKinds("type after a closing lone CR", QStringLiteral("id1\rid2\r"), 8, 8, {"type:Z"},
                  QStringLiteral("id1\rid2\rZ"));
        // The range holds CR, b, LF, c, CR and LF, six characters of the model but five in the
        // editor. One typed character must replace all six.
        bothKinds("type over a stretch with every break", mixed, 1, 7, {"type:Z"}, QStringLiteral("aZd"));
        bothKinds("backspace over a lone CR", mixed, 2, 2, {"bs"}, QStringLiteral("ab\nc\r\nd"));
        bothKinds("backspace over a CR LF", mixed, 7, 7, {"bs"}, QStringLiteral("a\rb\ncd"));
        bothKinds("delete a lone LF", mixed, 3, 3, {"del"}, QStringLiteral("a\rbc\r\nd"));
        bothKinds("delete a CR LF", mixed, 5, 5, {"del"}, QStringLiteral("a\rb\ncd"));
        bothKinds("delete a stretch with every break", mixed, 1, 7, {"del"}, QStringLiteral("ad"));
        // With the X deleted, the model holds a CR directly followed by an LF, yet the editor
        // still has two breaks with the cursor between them. The Z shows that: had the two been
        // taken for one CR LF, there would be no place left between them.
        bothKinds("a CR and a LF brought together stay two breaks", QStringLiteral("a\rX\nb"), 2, 3, {"del", "type:Z"},
                  QStringLiteral("a\rZ\nb"));
        // QTextDocument::toPlainText() turns a no-break space into a plain one, so a box that read
        // its text back that way would lose it here.
        bothKinds("no-break space, tab and control characters stay", QStringLiteral("a\u00a0b\tc\x01"), 6, 6,
                  {"type:Z"}, QStringLiteral("a\u00a0b\tc\x01Z"));
        // Qt's text document starts a new line at each of these characters, but in the model they
        // are ordinary single characters. Position 3 is therefore after the b in both, and the
        // edit must leave the three separators as they were.
        bothKinds("separators Qt makes breaks of stay themselves", QStringLiteral("a\u2029b\uFDD0c\u2028d"), 3, 3,
                  {"bs", "type:Z"}, QStringLiteral("a\u2029Z\uFDD0c\u2028d"));
        bothKinds("a line separator typed stays itself", mixed, 5, 5, {"key:\u2028"},
                  QStringLiteral("a\rb\nc\u2028\r\nd"));
        bothKinds("a line separator from an input method stays itself", mixed, 2, 2, {"ime:y\u2028z"},
                  QStringLiteral("a\ry\u2028zb\nc\r\nd"));
        bothKinds("text from an input method", mixed, 2, 2, {"ime:Z"}, QStringLiteral("a\rZb\nc\r\nd"));
        bothKinds("text from an input method over every break", mixed, 1, 7, {"ime:Z"}, QStringLiteral("aZd"));
        // In the one-line box a break shows as a space, so "x\r\ny" shows as "x y", and a space
        // typed on either side of the break gives the same display with two spaces. Comparing the
        // display before and after can't tell the two apart; the place of the edit has to decide.
        bothKinds("a space typed before a break goes before it", QStringLiteral("x\r\ny"), 1, 1, {"type: "},
                  QStringLiteral("x \r\ny"));
        bothKinds("a space typed after a break goes after it", QStringLiteral("x\r\ny"), 3, 3, {"type: "},
                  QStringLiteral("x\r\n y"));
        // This row and the next show the same thing in a one-line box, two spaces with the cursor
        // after them, and press the same key. Here the nearer space is the typed one, there it is
        // the break, and the model must lose the right one.
        bothKinds("backspace takes the space, not the break", QStringLiteral("x\r\n y"), 4, 4, {"bs"},
                  QStringLiteral("x\r\ny"));
        bothKinds("backspace takes the break, not the space", QStringLiteral("x \r\ny"), 4, 4, {"bs"},
                  QStringLiteral("x y"));
        bothKinds("undo a backspace over a lone CR", mixed, 2, 2, {"bs", "undo"}, mixed);
        bothKinds("undo a delete of a CR LF", mixed, 5, 5, {"del", "undo"}, mixed);
        bothKinds("undo typing over every break", mixed, 1, 7, {"type:Z", "undo"}, mixed);
        bothKinds("redo a backspace over a CR LF", mixed, 7, 7, {"bs", "undo", "redo"}, QStringLiteral("a\rb\ncd"));
        bothKinds("redo typing after an undo", QStringLiteral("x\r"), 2, 2, {"type:Z", "undo", "redo"},
                  QStringLiteral("x\rZ"));
        bothKinds("undo a cut of every break", mixed, 1, 7, {"cut", "undo"}, mixed);
        bothKinds("cut a stretch with every break", mixed, 1, 7, {"cut"}, QStringLiteral("ad"));
        // The multi-line box takes all four lines with each break as copied, while the one-line
        // box stops before the CR and takes the P alone.
        bothKinds("paste in the middle", mixed, 2, 2, {"paste"}, QStringLiteral("P\rQ\nR\r\nS"),
                  QStringLiteral("a\rP\rQ\nR\r\nSb\nc\r\nd"), QStringLiteral("a\rPb\nc\r\nd"));
        // The range 0 to 3 is "a\rb", so the LF after it stays. The pasted CR LF followed by that
        // LF makes two breaks in the multi-line box.
        bothKinds("paste at the start over a selection", mixed, 0, 3, {"paste"}, QStringLiteral("P\r\n"),
                  QStringLiteral("P\r\n\nc\r\nd"), QStringLiteral("P\nc\r\nd"));
        // The pasted LF meets the CR already there, and the two become a single CR LF. For the
        // one-line box nothing stands before the first break of the clipboard, so its text stays
        // as it was.
        bothKinds("paste at the end of a lone CR", QStringLiteral("x\r"), 2, 2, {"paste"}, QStringLiteral("\nY"),
                  QStringLiteral("x\r\nY"), QStringLiteral("x\r"));
        // The same joining from the other side: the last pasted character is the CR and the LF was
        // there before.
        bothKinds("paste a CR before a lone LF", QStringLiteral("x\ny"), 1, 1, {"paste"}, QStringLiteral("A\r"),
                  QStringLiteral("xA\r\ny"), QStringLiteral("xA\ny"));
        // The undo has to take the joined CR LF apart again and give back the lone CR, not remove
        // the whole break.
        bothKinds("undo a paste that made a CR LF", QStringLiteral("x\r"), 2, 2, {"paste", "undo"},
                  QStringLiteral("\nY"), QStringLiteral("x\r"), QStringLiteral("x\r"));
        bothKinds("undo a paste", mixed, 2, 2, {"paste", "undo"}, QStringLiteral("P\rQ\nR"), mixed, mixed);
        bothKinds("redo a paste", mixed, 2, 2, {"paste", "undo", "redo"}, QStringLiteral("P\rQ\nR"),
                  QStringLiteral("a\rP\rQ\nRb\nc\r\nd"), QStringLiteral("a\rPb\nc\r\nd"));
        bothKinds("paste, then type", QStringLiteral("x"), 1, 1, {"paste", "type:Z"}, QStringLiteral("\r"),
                  QStringLiteral("x\rZ"), QStringLiteral("xZ"));
        bothKinds("enter inserts CR LF", mixed, 2, 2, {"enter"}, QString(), QStringLiteral("a\r\r\nb\nc\r\nd"), mixed);
        // Enter replaces the selection in the multi-line box. In the one-line box it changes
        // nothing and leaves the selection standing, so it is the Z that replaces the CR, b and
        // LF.
        bothKinds("enter over a selection, then type", mixed, 1, 4, {"enter", "type:Z"}, QString(),
                  QStringLiteral("a\r\nZc\r\nd"), QStringLiteral("aZc\r\nd"));
        bothKinds("enter after a lone LF", QStringLiteral("x\n"), 2, 2, {"enter", "type:Z"}, QString(),
                  QStringLiteral("x\n\r\nZ"), QStringLiteral("x\nZ"));
        bothKinds("undo an enter", mixed, 2, 2, {"enter", "undo"}, QString(), mixed, mixed);
        bothKinds("redo an enter", mixed, 2, 2, {"enter", "undo", "redo"}, QString(),
                  QStringLiteral("a\r\r\nb\nc\r\nd"), mixed);
        bothKinds("drop at the end", QStringLiteral("a\r"), 0, 0, {"drop:B\nC"}, QString(), QStringLiteral("a\rB\nC"),
                  QStringLiteral("a\rB"));
        bothKinds("drop from another program", QStringLiteral("a\r"), 0, 0, {"foreigndrop:B\nC\r\nD\rE\n"}, QString(),
                  QStringLiteral("a\rB\r\nC\r\nD\rE\r\n"), QStringLiteral("a\rB"));
        // A paste is one step of the one-line box's history, and typing after it
        // another, as in Qt's line editor (the multi-line editor, as Qt's own, takes
        // typing right after a paste into the paste's step).
        bothKinds("undo typing after a paste", QStringLiteral("x"), 1, 1, {"paste", "type:z", "undo"},
                  QStringLiteral("foo"), QStringLiteral("x"), QStringLiteral("xfoo"));
        bothKinds("undo typing after a paste, then the paste", QStringLiteral("x"), 1, 1,
                  {"paste", "type:z", "undo", "undo"}, QStringLiteral("foo"), QStringLiteral("x"), QStringLiteral("x"));
        // Delete joins two lines; the break that stays keeps its own kind through a
        // cut and its undo.
        bothKinds("a join keeps the break that stays", QString(), 0, 0,
                  {"paste", "down", "enter", "up", "del", "selectall", "cut", "undo"}, QStringLiteral("B\nC"),
                  QStringLiteral("B\n\r\n"), QStringLiteral("B"));
        // Position 4 lies between the CR and the LF and shows at 4, in front of the c, just as
        // position 5 does. The backspace therefore takes the whole CR LF, and the lone LF further
        // up must come through the cut and its undo unchanged.
        bothKinds("a backspace join keeps the break that stays", QStringLiteral("a\nb\r\nc"), 4, 4,
                  {"bs", "selectall", "cut", "undo"}, QString(), QStringLiteral("a\nbc"), QStringLiteral("a\nbc"));
        bothKinds("a delete join keeps the break that stays", QStringLiteral("a\rb\nc"), 3, 3,
                  {"del", "selectall", "cut", "undo", "redo", "undo"}, QString(), QStringLiteral("a\rbc"),
                  QStringLiteral("a\rbc"));
    }

    void edits()
    {
        QFETCH(TextBox::Kind, kind);
        QFETCH(QString, start);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, steps);
        QFETCH(QString, clipboard);
        QFETCH(QString, expected);

        Box b(kind);
        b.box->setText(start);
        // Checks setText() by itself first, so that a failure here is not put down to the steps.
        QCOMPARE(visible(b.box->text()), visible(start));
        b.select(from, to);
        // As copied from one of our boxes: the exact text comes back.
        QGuiApplication::clipboard()->setMimeData(TextBox::mimeDataFor(clipboard));
        // Connected after the text and the selection are set, so what it counts comes from the
        // steps.
        int userEdits = 0;
        connect(b.box, &TextBox::editedByUser, this, [&] { ++userEdits; });
        for (const QString &step : steps)
            b.run(step);
        QCOMPARE(visible(b.box->text()), visible(expected));
        // A row that ends with another text must have announced at least one edit. A row that ends
        // where it began is let through either way: an undo row has had edits, while Enter in a
        // one-line box has none.
        QVERIFY(userEdits > 0 || expected == start);
        // The display still shows the model: a one-line box its breaks as spaces, a
        // multi-line box every character of it.
        if (QLineEdit *line = b.box->lineEdit()) {
            QCOMPARE(line->text(), TextBox::oneLineDisplay(expected));
        } else {
            // Lines end in paragraph breaks or, within a block, in line separators.
            QString shown = b.box->plainTextEdit()->document()->toRawText();
            // The raw text keeps no-break spaces, which toPlainText() would change to plain ones.
            // Its two kinds of break are then made one, since how the lines are shared out among
            // blocks depends on the block size of the run.
            shown.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
            QString flat = expected;
            // The CR LF pairs go first; replacing lone CRs before them would make two breaks of
            // each pair.
            flat.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
            for (const char16_t separator : {u'\u2028', u'\u2029', u'\uFDD0', u'\uFDD1'})
                flat.replace(QChar(separator), u'\n');
            QCOMPARE(visible(shown), visible(flat));
        }
        // A copy of everything then gives the model back.
        b.box->selectAll();
        // The copy goes through the editor's own shortcut, so it checks the way from the display
        // back to the exact text as well as the model itself.
        QTest::keySequence(b.box->editor(), QKeySequence::Copy);
        QCOMPARE(visible(QGuiApplication::clipboard()->text()), visible(expected));
    }

    void copies_data()
    {
        QTest::addColumn<TextBox::Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("expected");

        const QString message = QStringLiteral("提示：总共有3个数据。\r\n　　　成功生成2集电影！");
        const QString mixed = QStringLiteral("a\rb\nc\r\nd\r");
        // Each row names a range of the model, and the expected text is cut from the model below.
        // In "a\rb\nc\r\nd\r" the range 5 to 7 is the CR LF: the editor selects one character,
        // from 5 to 6, and the copy must carry two.
        const struct {
            const char *name;
            QString text;
            int from, to;
        } rows[] = {
            {"the joiner's message, all of it", message, 0, int(message.size())},
            {"a stretch across a CR LF", message, 8, 15},
            {"everything with each kind of break", mixed, 0, int(mixed.size())},
            {"from a lone CR to a lone LF", mixed, 1, 4},
            {"a CR LF alone", mixed, 5, 7},
            {"the closing lone CR", mixed, 8, 9},
            {"a no-break space and a tab", QStringLiteral("x\u00a0\ty"), 1, 3},
            {"a line between two breaks", mixed, 2, 3},
            {"separators Qt makes breaks of", QStringLiteral("a\u2029b\uFDD0c\uFDD1"), 0, 6},
        };
        for (const auto &row : rows) {
            // One expectation serves both kinds, since a copy carries the model's breaks even
            // where the one-line box shows spaces.
            const QString expected = row.text.mid(row.from, row.to - row.from);
            QTest::addRow("multi-line: %s", row.name)
                << TextBox::MultiLine << row.text << row.from << row.to << expected;
            QTest::addRow("one-line: %s", row.name) << TextBox::OneLine << row.text << row.from << row.to << expected;
        }
    }

    void copies()
    {
        QFETCH(TextBox::Kind, kind);
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, expected);

        Box b(kind);
        b.box->setText(text);
        b.box->setReadOnly(true);  // copies work in read-only boxes too, as the status boxes are
        b.select(from, to);
        // A known text on the clipboard first, so a copy that does nothing can't pass on what an
        // earlier row left there.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keySequence(b.box->editor(), QKeySequence::Copy);
        QCOMPARE(visible(QGuiApplication::clipboard()->text()), visible(expected));
        // modelText() takes positions in the display, hence shownAt() on both ends.
        QCOMPARE(visible(b.box->modelText(shownAt(text, from), shownAt(text, to))), visible(expected));
        // A drag carries the same.
        const std::unique_ptr<QMimeData> dragged(b.box->createMimeDataFromSelection());
        // The object made for a drag belongs to the caller, which is why it is held in a
        // unique_ptr.
        QCOMPARE(visible(dragged->text()), visible(expected));
        QCOMPARE(b.box->text(), text);
    }

    // The editors' context menus: copy carries the model, undo restores the break.
    void contextMenuCommands_data()
    {
        QTest::addColumn<TextBox::Kind>("kind");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expectedText");
        QTest::addColumn<QString>("expectedClipboard");
        // The text for all of these rows is "x\r\ny\r" with 1 to 4 selected, that is the CR LF and
        // the y. Cut leaves "x\r" and puts "\r\ny" on the clipboard; Paste puts a P in its place.
        // Delete leaves the clipboard alone, so the P put there beforehand is still on it at the
        // end.
        for (auto kind : {TextBox::MultiLine, TextBox::OneLine}) {
            const char *k = kind == TextBox::MultiLine ? "multi-line" : "one-line";
            QTest::addRow("%s: copy", k) << kind << QStringLiteral("Copy") << QStringLiteral("x\r\ny\r")
                                         << QStringLiteral("\r\ny");
            QTest::addRow("%s: cut", k) << kind << QStringLiteral("Cut") << QStringLiteral("x\r")
                                        << QStringLiteral("\r\ny");
            QTest::addRow("%s: paste", k)
                << kind << QStringLiteral("Paste") << QStringLiteral("xP\r") << QStringLiteral("P");
            QTest::addRow("%s: delete, then undo", k)
                << kind << QStringLiteral("Delete|Undo") << QStringLiteral("x\r\ny\r") << QStringLiteral("P");
        }
    }

    void contextMenuCommands()
    {
        QFETCH(TextBox::Kind, kind);
        QFETCH(QString, command);
        QFETCH(QString, expectedText);
        QFETCH(QString, expectedClipboard);
        Box b(kind);
        b.box->setText(QStringLiteral("x\r\ny\r"));
        // Commands separated by a bar run one after another, each with a selection, clipboard and
        // menu of its own. Before the Undo the text has shrunk to "x\r", so the end 4 of the
        // selection is past it and shownAt() brings it back to 2; the undo does not depend on the
        // selection.
        for (const QString &name : command.split(u'|')) {
            b.select(1, 4);
            QGuiApplication::clipboard()->setText(QStringLiteral("P"));
            bool triggered = false;
            // Made anew for each command and after the selection and the clipboard are set, as the
            // actions are looked up by whether they are enabled at that moment: Undo has nothing
            // to undo until the Delete has run. The caller owns the menu.
            std::unique_ptr<QMenu> menu(b.box->createContextMenu());
            for (QAction *action : menu->actions()) {
                // An action's text may hold an ampersand for its mnemonic and, after a tab, its
                // shortcut; both are taken off, so "Cu&t" with a shortcut behind a tab matches
                // "Cut".
                if (action->text().remove(u'&').section(u'\t', 0, 0) == name && action->isEnabled()) {
                    action->trigger();
                    triggered = true;
                }
            }
            QVERIFY2(triggered, qPrintable(name));
        }
        QCOMPARE(visible(b.box->text()), visible(expectedText));
        QCOMPARE(visible(QGuiApplication::clipboard()->text()), visible(expectedClipboard));
    }

    void oneLineShowsBreaksAsSpaces()
    {
        Box b(TextBox::OneLine);
        const QString message = QStringLiteral("提示：总共有3个数据。\r\n　　　成功生成2集电影！");
        b.box->setText(message);
        // The CR LF becomes one plain space, and the three wide spaces that follow it belong to
        // the text and stay.
        QCOMPARE(b.box->lineEdit()->text(), QStringLiteral("提示：总共有3个数据。 　　　成功生成2集电影！"));
        QCOMPARE(b.box->text(), message);
        QCOMPARE(TextBox::oneLineDisplay(QStringLiteral("a\r\nb\rc\nd")), QStringLiteral("a b c d"));
    }

    // A line editor cuts its text at 32767 characters unless told otherwise; a long
    // address or status line must reach the model whole, and an edit must keep it so.
    void oneLineBoxHoldsALongLineWhole()
    {
        Box b(TextBox::OneLine);
        // 40000 characters, the CR LF and "end" make 40005 in the model and 40004 in the editor,
        // well past Qt's default limit. The Z typed at the very end also shows that a place beyond
        // that limit can be edited.
        const QString lineText = QString(40000, u'x') + QStringLiteral("\r\nend");
        b.box->setText(lineText);
        QCOMPARE(b.box->lineEdit()->text().size(), lineText.size() - 1);
        b.select(int(lineText.size()), int(lineText.size()));
        b.run(QStringLiteral("type:Z"));
        QCOMPARE(b.box->text(), lineText + u'Z');
    }

    // A press into the selection of a one-line box that allows dragging starts the
    // box's own drag; a click that does not move just places the cursor.
    void oneLineDragStartsFromTheSelection()
    {
        Box b(TextBox::OneLine);
        b.box->lineEdit()->setDragEnabled(true);
        b.box->setText(QStringLiteral("ab\r\ncd"));
        b.select(0, 6);
        QLineEdit *line = b.box->lineEdit();
        // A point a few pixels in from the left edge, over the selected text, so the press lands
        // in the selection and does not start a new one.
        const QPoint inside(6, line->height() / 2);
        QTimer::singleShot(200, line, [&] {  // ends a drag that the platform runs in a loop of its own
            QTest::mouseRelease(line, Qt::LeftButton, {}, inside + QPoint(60, 0));
        });
        QTest::mousePress(line, Qt::LeftButton, {}, inside);
        // Sixty pixels is meant to be well beyond the distance at which Qt takes a press and a
        // move for a drag.
        QTest::mouseMove(line, inside + QPoint(60, 0));
        // Longer than the timer's 200 ms, so that its release has come before the second half
        // starts and while the variables the lambda holds by reference still exist.
        QTest::qWait(300);
        QCOMPARE(visible(b.box->text()), QStringLiteral("ab\\r\\ncd"));
        // The second half needs a selection of its own to press into: a press without movement has
        // to clear it and must not be kept back as the start of a drag.
        b.select(0, 6);
        QTest::mouseClick(line, Qt::LeftButton, {}, inside);
        QVERIFY(!line->hasSelectedText());
        QCOMPARE(visible(b.box->text()), QStringLiteral("ab\\r\\ncd"));
    }

    // Plain rows with one of each kind of box. Several tests below use them too, through a _data
    // slot that calls this one, so a column added here has to be fetched or ignored by all of
    // them.
    void readOnlyBoxTakesNoEdits_data()
    {
        QTest::addColumn<TextBox::Kind>("kind");
        QTest::newRow("multi-line") << TextBox::MultiLine;
        QTest::newRow("one-line") << TextBox::OneLine;
    }

    void readOnlyBoxTakesNoEdits()
    {
        QFETCH(TextBox::Kind, kind);
        Box b(kind);
        b.box->setText(QStringLiteral("a\rb"));
        b.box->setReadOnly(true);
        b.select(1, 1);
        QGuiApplication::clipboard()->setText(QStringLiteral("P"));
        // Each way of changing the text is tried in turn at the same cursor, between the a and the
        // CR.
        for (const char *step : {"type:Z", "bs", "del", "enter", "paste", "drop:Q"})
            b.run(QLatin1String(step));
        QCOMPARE(visible(b.box->text()), QStringLiteral("a\\rb"));
        b.box->setReadOnly(false);
        // Once the box is writable again the Z lands at position 1, which shows that the refused
        // steps have not moved the cursor either and that the text was held back by the read-only
        // state alone.
        b.run(QStringLiteral("type:Z"));
        QCOMPARE(visible(b.box->text()), QStringLiteral("aZ\\rb"));
    }

    void keysSentToTheBoxReachItsEditor_data() { readOnlyBoxTakesNoEdits_data(); }

    void keysSentToTheBoxReachItsEditor()
    {
        QFETCH(TextBox::Kind, kind);
        Box b(kind);
        b.box->setText(QStringLiteral("x\r"));
        b.select(2, 2);
        // The keys go to the box, not to its editor as in Box::run(), and must end up in the
        // editor at its cursor, after the closing CR.
        QTest::keyClicks(b.box, QStringLiteral("Z"));
        QCOMPARE(visible(b.box->text()), QStringLiteral("x\\rZ"));
    }

    void setTextIsNoStepToUndo_data() { readOnlyBoxTakesNoEdits_data(); }

    void setTextIsNoStepToUndo()
    {
        QFETCH(TextBox::Kind, kind);
        Box b(kind);
        b.box->setText(QStringLiteral("first\r"));
        b.box->setText(QStringLiteral("second\n"));
        // Neither setText() may be undone, so this undo finds nothing to do and the second text
        // stays. It must not bring back "first\r".
        QTest::keySequence(b.box->editor(), QKeySequence::Undo);
        QCOMPARE(visible(b.box->text()), QStringLiteral("second\\n"));
        // A prepended text: the multi-line editor undoes it as one of its own steps, as
        // the old boxes did; the one-line box drops its history, whose places moved.
        // Either way the text stays whole.
        b.select(7, 7);
        b.run(QStringLiteral("type:Z"));
        b.box->prependText(QStringLiteral("\r"));
        // Before this the text is "\rsecond\nZ". In the multi-line box the undo takes the
        // prepended CR away and leaves the Z; in the one-line box there is no history left and
        // nothing changes.
        b.run(QStringLiteral("undo"));
        const QString after = b.box->text();
        QCOMPARE(visible(after),
                 kind == TextBox::MultiLine ? QStringLiteral("second\\nZ") : QStringLiteral("\\rsecond\\nZ"));
        b.box->selectAll();
        QTest::keySequence(b.box->editor(), QKeySequence::Copy);
        QCOMPARE(visible(QGuiApplication::clipboard()->text()), visible(after));
    }

    void setTextOfItsOwnText_data() { readOnlyBoxTakesNoEdits_data(); }

    // A command that leaves a box's text as it found it writes the box's own text back;
    // with appended lines still waiting for the editor, too.
    void setTextOfItsOwnText()
    {
        QFETCH(TextBox::Kind, kind);
        Box b(kind);
        b.box->setText(QStringLiteral("a\r\nb\rc"));
        b.box->setText(b.box->text());
        QCOMPARE(visible(b.box->text()), QStringLiteral("a\\r\\nb\\rc"));
        b.box->appendText(QStringLiteral("\nd"));
        // The text read back already has the appended line, while the editor may still be waiting
        // for it. If the box set the text and then also brought in the waiting lines, the "\nd"
        // would be there twice; the copy below checks the display for the same thing.
        b.box->setText(b.box->text());
        QCOMPARE(visible(b.box->text()), QStringLiteral("a\\r\\nb\\rc\\nd"));
        b.box->selectAll();
        QTest::keySequence(b.box->editor(), QKeySequence::Copy);
        QCOMPARE(visible(QGuiApplication::clipboard()->text()), QStringLiteral("a\\r\\nb\\rc\\nd"));
    }

    // A break that the editor makes itself (an input method's text that holds one) in
    // the first line of a text set over another one is the break in front of the old
    // text's last line, as the box has kept it; CR LF where the box never held one.
    void editorBreaksInTheFirstLineOfATextSetAnew_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("expected");
        // The last line of the old text is the c, and the break in front of it an LF, so the break
        // the editor makes between Z and Y counts as an LF. The row after it has the CR in that
        // place.
        QTest::newRow("lone LF last") << QStringLiteral("a\rb\nc") << QStringLiteral("Z\nYx\r\ny");
        QTest::newRow("lone CR last") << QStringLiteral("a\nb\rc") << QStringLiteral("Z\rYx\r\ny");
        // A text that closes with a break has an empty last line, and the break in front of that
        // line is the CR LF.
        QTest::newRow("CR LF at the end") << QStringLiteral("a\nb\rc\r\n") << QStringLiteral("Z\r\nYx\r\ny");
        QTest::newRow("one line") << QStringLiteral("abc") << QStringLiteral("Z\r\nYx\r\ny");
        QTest::newRow("empty") << QString() << QStringLiteral("Z\r\nYx\r\ny");
    }

    void editorBreaksInTheFirstLineOfATextSetAnew()
    {
        QFETCH(QString, old);
        QFETCH(QString, expected);
        Box b(TextBox::MultiLine);
        b.box->setText(old);
        b.box->setText(QStringLiteral("x\r\ny"));
        b.select(0, 0);
        // The LF in the step does not decide the kind of the new break: three of the expected
        // texts have a CR LF there and one a lone CR.
        b.run(QStringLiteral("ime:Z\nY"));
        QCOMPARE(visible(b.box->text()), visible(expected));
        // textFromDisplay() puts the text together from the editor and the breaks the box
        // remembers, so it must agree with the model on the kind of each break, not just on where
        // the breaks are.
        QCOMPARE(visible(b.box->textFromDisplay()), visible(expected));
    }

    // The text the box puts in itself (set, appended, prepended) and the user's edits
    // around it, in a seeded order: the display gives back the model after each step.
    void ownTextsKeepDisplayAndModelAgreeing_data()
    {
        QTest::addColumn<quint32>("seed");
        // Fixed seeds give the same steps on each run, so a failure can be repeated by running its
        // row alone.
        for (quint32 seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u})
            QTest::addRow("seed %u", seed) << seed;
    }

    void ownTextsKeepDisplayAndModelAgreeing()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        Box b(TextBox::MultiLine);
        const QStringList pieces
            = {QStringLiteral("\r"), QStringLiteral("\n"),   QStringLiteral("\r\n"), QStringLiteral("x"),
               QStringLiteral("yz"), QString(QChar(0x2029)), QString(QChar(0xa0)),   QString(QChar(0x2028))};
        // Joins from none up to the given number of pieces. Neighbouring CR and LF pieces make a
        // CR LF now and then, and a text that starts or ends with one of them can join with what
        // the box holds already.
        const auto someText = [&](int most) {
            QString text;
            for (int k = int(random.bounded(most + 1)); k > 0; --k)
                text += pieces.at(int(random.bounded(int(pieces.size()))));
            return text;
        };
        QStringList done;
        for (int step = 0; step < 120; ++step) {
            // characterCount() includes the closing mark of the document, so the last place for a
            // cursor is one less. Asking the box for its editor here also brings in appends that a
            // step before left waiting.
            const int length = b.box->plainTextEdit()->document()->characterCount() - 1;
            QString name;
            // Of the eight draws, one sets, two append, one prepends, one undoes, one redoes, and
            // the last two insert input-method text at a random place. No expected text is worked
            // out; what is checked after each step is that display and model agree.
            switch (random.bounded(8)) {
            case 0: {
                const QString text = someText(8);
                name = QStringLiteral("set ") + visible(text);
                b.box->setText(text);
                break;
            }
            case 1:
            case 2: {
                const QString text = someText(4);
                name = QStringLiteral("append ") + visible(text);
                b.box->appendText(text);
                if (random.bounded(2))
                    TextBox::showAllAppended();
                break;
            }
            case 3: {
                const QString text = someText(3);
                name = QStringLiteral("prepend ") + visible(text);
                b.box->prependText(text);
                break;
            }
            case 4:
                name = QStringLiteral("undo");
                b.run(name);
                break;
            case 5:
                name = QStringLiteral("redo");
                b.run(name);
                break;
            default: {
                const int at = int(random.bounded(length + 1));
                QTextCursor cursor = b.box->plainTextEdit()->textCursor();
                cursor.setPosition(at);
                b.box->plainTextEdit()->setTextCursor(cursor);
                name = QStringLiteral("ime at %1").arg(at);
                // Half of these insertions hold a line break, for which the box has to pick and
                // remember a kind; the other half are a single letter.
                b.run(random.bounded(2) ? QStringLiteral("ime:k\nm") : QStringLiteral("ime:q"));
                break;
            }
            }
            done << name;
            // The message lists all steps up to the failing one, since the state that went wrong
            // may come from a much earlier step.
            QVERIFY2(b.box->textFromDisplay() == b.box->text(),
                     qPrintable(done.join(u',') + " / display " + visible(b.box->textFromDisplay()) + " model "
                                + visible(b.box->text())));
        }
    }

    void appendsAndPrependsKeepTheText_data()
    {
        QTest::addColumn<TextBox::Kind>("kind");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("appended");
        QTest::addColumn<QString>("prepended");
        for (auto kind : {TextBox::MultiLine, TextBox::OneLine}) {
            const char *k = kind == TextBox::MultiLine ? "multi-line" : "one-line";
            QTest::addRow("%s: plain", k)
                << kind << QStringLiteral("a\r\nb") << QStringLiteral("c\r\n") << QStringLiteral("z\r");
            // The whole text is "z\r\na\r\ne\r\n". The first CR LF has its CR from the prepended
            // text and the second has its LF from the appended one, so each seam turns a lone
            // break that was already shown into half of a pair.
            QTest::addRow("%s: a CR LF across each seam", k)
                << kind << QStringLiteral("\na\r") << QStringLiteral("\ne\r\n") << QStringLiteral("z\r");
            // The result is "\n\r", an LF followed by a CR, which is two breaks and not a pair.
            QTest::addRow("%s: into an empty box", k)
                << kind << QString() << QStringLiteral("\r") << QStringLiteral("\n");
        }
    }

    void appendsAndPrependsKeepTheText()
    {
        QFETCH(TextBox::Kind, kind);
        QFETCH(QString, start);
        QFETCH(QString, appended);
        QFETCH(QString, prepended);
        Box b(kind);
        b.box->setText(start);
        b.box->appendText(appended);
        // Compared before the prepend as well, so a failure tells which of the two seams went
        // wrong.
        QCOMPARE(visible(b.box->text()), visible(start + appended));
        b.box->prependText(prepended);
        const QString all = prepended + start + appended;
        QCOMPARE(visible(b.box->text()), visible(all));
        b.box->selectAll();
        QTest::keySequence(b.box->editor(), QKeySequence::Copy);
        QCOMPARE(visible(QGuiApplication::clipboard()->text()), visible(all));
        // A CR LF made across a seam shows as one break, as if it had come at once.
        if (QPlainTextEdit *plain = b.box->plainTextEdit()) {
            QString flat = all;
            flat.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
            QCOMPARE(visible(plain->toPlainText()), visible(flat));
        } else {
            QCOMPARE(b.box->lineEdit()->text(), TextBox::oneLineDisplay(all));
        }
    }

    void appendLineAddsTheBreakFirstWhenNeeded()
    {
        Box b(TextBox::MultiLine);
        // The line goes in with a CR LF behind it, and one in front if the text does not end in a
        // break. So "two" gets a CR LF before "three" is added, but "four\r" gets none before
        // "five", because a lone CR counts as a break.
        b.box->appendLine(QStringLiteral("one"));
        b.box->appendText(QStringLiteral("two"));
        b.box->appendLine(QStringLiteral("three"));
        b.box->appendText(QStringLiteral("four\r"));
        b.box->appendLine(QStringLiteral("five"));
        QCOMPARE(visible(b.box->text()), QStringLiteral("one\\r\\ntwo\\r\\nthree\\r\\nfour\\rfive\\r\\n"));
        // The closing CR LF does not give an empty last line, while in the text below the empty
        // lines between two breaks do count: "b\r\n\rc" has a CR LF and then a CR, and so one
        // empty line between b and c.
        QCOMPARE(b.box->lines(), (QStringList{"one", "two", "three", "four", "five"}));
        b.box->setText(QStringLiteral("a\n\nb\r\n\rc"));
        QCOMPARE(b.box->lines(), (QStringList{"a", "", "b", "", "c"}));
    }

    // Not a timing test: a run's appends must not make the editor redo what it shows
    // already, which is what made long runs slow down line by line. The appends made
    // between two looks at the editor reach it as one edit.
    void appendingTouchesOnlyTheNewText()
    {
        Box b(TextBox::MultiLine);
        QString start;
        // Every third line, starting with the first, closes with a lone CR and the others with a
        // CR LF, so the text has both kinds for the box to keep track of.
        for (int i = 0; i < 2000; ++i)
            start += QStringLiteral("episode %1$id%1").arg(i) + (i % 3 ? QStringLiteral("\r\n") : QStringLiteral("\r"));
        b.box->setText(start);
        // Held as a plain pointer so that the test can watch and measure the document without
        // going through the box, which would bring the waiting text in.
        QTextDocument *document = b.box->plainTextEdit()->document();
        int lowest = std::numeric_limits<int>::max(), changes = 0;
        int removed = 0;
        connect(document, &QTextDocument::contentsChange, this, [&](int position, int charsRemoved, int) {
            lowest = std::min(lowest, position);
            removed += charsRemoved;
            ++changes;
        });
        const int shownBefore = document->characterCount() - 1;
        QString expected = start;
        for (int i = 0; i < 50; ++i) {
            const QString line = QStringLiteral("more %1\r\n").arg(i);
            b.box->appendText(line);
            expected += line;
        }
        b.box->appendLine(QStringLiteral("last"));
        expected += QStringLiteral("last\r\n");
        QCOMPARE(b.box->text(), expected);  // the model has them at once
        // The comparison above has read the model without touching the document: 51 appends so far
        // and not one change to the editor.
        QCOMPARE(changes, 0);
        QVERIFY(b.box->plainTextEdit());  // a look at the editor brings them in
        QCOMPARE(changes, 1);
        // The change may start at the last place of what was shown, one before its end, but no
        // earlier; a change starting at 0 would mean that the whole text was put in again.
        QVERIFY2(lowest >= shownBefore - 1,
                 qPrintable(QStringLiteral("touched %1 of %2").arg(lowest).arg(shownBefore)));
        QVERIFY(removed <= changes);  // at most the closing mark of the document each time
        QCOMPARE(visible(b.box->textFromDisplay()), visible(expected));
        QCOMPARE(b.box->text(), expected);
        // An edit in the middle afterwards still lands in its place.
        b.select(10, 10);
        b.run(QStringLiteral("type:Z"));
        expected.insert(10, u'Z');
        QCOMPARE(b.box->text(), expected);
    }

    // The window's next paint brings the appended lines into the editor, as one edit,
    // even where nobody reads the box.
    void appendsReachTheEditorAtThePaint()
    {
        Box b(TextBox::MultiLine);
        // Taken before the appends. Asking the box for its editor later would bring the lines in
        // by that alone, and the test would prove nothing about the paint.
        QTextDocument *document = b.box->plainTextEdit()->document();
        int changes = 0;
        connect(document, &QTextDocument::contentsChange, this, [&](int, int, int) { ++changes; });
        for (int i = 0; i < 30; ++i)
            b.box->appendLine(QStringLiteral("line %1").arg(i));
        // lines() reads the model and has all 30 at once, whether or not the editor has them yet.
        QCOMPARE(b.box->lines().size(), 30);
        // An upper limit on the time, hence the timeScale() for slow machines and sanitizer
        // builds. The loop behind the macro runs the event loop, in which the paint happens.
        QTRY_COMPARE_WITH_TIMEOUT(document->toPlainText().count(u'\n'), 30,
                                  20 * TextBox::kRepaintInterval * testsupport::timeScale());
        QCOMPARE(changes, 1);
        QCOMPARE(visible(b.box->textFromDisplay()), visible(b.box->text()));
    }

    // A key that reaches the editor finds the appended text in it, the cursor that
    // stood at the end moved along to the new end.
    void keysAfterAppendsLandAfterThem_data() { readOnlyBoxTakesNoEdits_data(); }

    void keysAfterAppendsLandAfterThem()
    {
        QFETCH(TextBox::Kind, kind);
        Box b(kind);
        b.box->setText(QStringLiteral("one"));
        b.select(3, 3);
        // Fetched before the appends, so that the key event itself has to bring the waiting text
        // in and not the call to editor().
        QWidget *keys = b.box->editor();
        b.box->appendText(QStringLiteral("\r"));
        // Together with the append before it this makes a CR LF while both are still waiting; it
        // must come out as one break in the editor and two characters in the model.
        b.box->appendText(QStringLiteral("\ntwo"));
        QTest::keyClicks(keys, QStringLiteral("Z"));
        QCOMPARE(visible(b.box->text()), QStringLiteral("one\\r\\ntwoZ"));
        QCOMPARE(visible(b.box->textFromDisplay()), visible(b.box->text()));
    }

    void aViewAtTheEndFollowsAppendsWhenAsked_data()
    {
        QTest::addColumn<bool>("follows");
        QTest::newRow("follows") << true;
        QTest::newRow("stays") << false;
    }

    void aViewAtTheEndFollowsAppendsWhenAsked()
    {
        QFETCH(bool, follows);
        Box b(TextBox::MultiLine);
        b.box->setFollowsEnd(follows);
        QString lines;
        for (int i = 0; i < 100; ++i)
            lines += QStringLiteral("line %1\r\n").arg(i);
        b.box->setText(lines);
        QScrollBar *bar = b.box->plainTextEdit()->verticalScrollBar();
        // The view has to stand at the very end before the appends, as that is the case in which
        // following makes a difference.
        bar->setValue(bar->maximum());
        const int before = bar->value();
        for (int i = 0; i < 20; ++i)
            b.box->appendText(QStringLiteral("more\r\n"));
        bar = b.box->plainTextEdit()->verticalScrollBar();  // read through the box: all of it shown
        // Makes sure the range has grown; otherwise "follows" and "stays" would expect the same
        // value.
        QVERIFY(bar->maximum() > before);
        QCOMPARE(bar->value(), follows ? bar->maximum() : before);
    }

    // The editor's scroll bar measures a long text by its lines, though its document
    // holds many lines a block: set, appended to, at another width.
    void theScrollBarCountsLines()
    {
        Box b(TextBox::MultiLine);
        QString text;
        for (int i = 0; i < 5000; ++i)
            text += QStringLiteral("episode %1$id%1").arg(i)
                + (i % 700 == 699 ? QStringLiteral("\n") : QStringLiteral("\r\n"));
        b.box->setText(text);
        QPlainTextEdit *plain = b.box->plainTextEdit();
        QScrollBar *bar = plain->verticalScrollBar();
        // The text of the line shown at a height of the viewport, taken through the cursor at that
        // point. LineUnderCursor selects a line as laid out, not a whole block.
        const auto lineAt = [&](int y) {
            QTextCursor cursor = plain->cursorForPosition(QPoint(4, y));
            cursor.select(QTextCursor::LineUnderCursor);
            return cursor.selectedText();
        };
        // The number of lines includes the empty one after the last break, so 5000 lines of text
        // are checked as 5001. The top of the scroll range must lie within about a page of that
        // number; a bar that counted blocks would fall far short when a block holds many lines.
        const auto check = [&](int lines, const char *when) {
            QCoreApplication::processEvents();
            // All but the lines of the last page.
            QVERIFY2(bar->maximum() > lines - bar->pageStep() - 3 && bar->maximum() <= lines,
                     qPrintable(QStringLiteral("%1: %2 for %3 lines, page %4")
                                    .arg(when)
                                    .arg(bar->maximum())
                                    .arg(lines)
                                    .arg(bar->pageStep())));
            bar->setValue(bar->maximum() / 2);
            QCoreApplication::processEvents();
            const QString top = lineAt(4);
            // Episodes are numbered from 0, one to a line, so the value of the bar must be the
            // number of the line at the top. The dollar sign closes the number: without it,
            // episode 24 would also match episode 249.
            QVERIFY2(top.startsWith(QStringLiteral("episode %1$").arg(bar->maximum() / 2)),
                     qPrintable(QStringLiteral("%1: %2 at the top for %3").arg(when, top).arg(bar->maximum() / 2)));
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
            QCOMPARE(lineAt(plain->viewport()->height() - 4), QString());  // the empty line after the last break
        };
        check(5001, "set");
        for (int i = 5000; i < 5300; ++i)
            b.box->appendLine(QStringLiteral("episode %1$id%1").arg(i));
        // The call is made for its effect: it brings the appended lines into the editor before the
        // bar is checked.
        b.box->plainTextEdit();
        check(5301, "appended");
        b.window->resize(300, 200);
        // At the new width the lines are laid out again, and the count must come out the same as
        // before.
        b.box->setGeometry(10, 10, 280, 180);
        check(5301, "narrower");
    }

    // A triple click selects the line under the mouse with its break, though a block
    // of the editor's document holds many lines.
    void aTripleClickSelectsTheLine()
    {
        Box b(TextBox::MultiLine);
        b.box->setText(QStringLiteral("one\r\ntwo two\r\nthree\nfour\r\nfive"));
        QPlainTextEdit *plain = b.box->plainTextEdit();
        for (const auto &[line, selected] :
             {std::pair{1, QStringLiteral("two two\r\n")}, std::pair{2, QStringLiteral("three\n")},
              std::pair{4, QStringLiteral("five")}}) {
            // A cursor of the test's own finds the line: down from the top by its number, counted
            // from 0, then one to the right, so that the point is inside the text and not on its
            // edge.
            QTextCursor at(plain->document());
            at.movePosition(QTextCursor::Down, QTextCursor::MoveAnchor, line);
            at.movePosition(QTextCursor::Right);
            const QPoint point = plain->cursorRect(at).center();
            QTest::mouseDClick(plain->viewport(), Qt::LeftButton, {}, point);
            // A press at the same point right after a double click is what Qt's editors take for a
            // triple click.
            QTest::mousePress(plain->viewport(), Qt::LeftButton, {}, point);
            QTest::mouseRelease(plain->viewport(), Qt::LeftButton, {}, point);
            QTest::keySequence(plain, QKeySequence::Copy);
            // The copy includes the line's own kind of break, a CR LF or a lone LF, and nothing
            // for the last line, which has none.
            QCOMPARE(visible(QGuiApplication::clipboard()->text()), visible(selected));
        }
    }

    void repaintsArePacedWhileLinesPourIn()
    {
        Box b(TextBox::MultiLine);
        b.box->appendLine(QStringLiteral("first"));  // after a quiet spell: shown at once
        QVERIFY(b.box->updatesEnabled());
        b.box->appendLine(QStringLiteral("second"));
        // The second line comes right after the first, so updates are held back until the interval
        // has passed, and the lines that come meanwhile cost no repaint each. The text itself is
        // not held back.
        QVERIFY(!b.box->updatesEnabled());
        QCOMPARE(b.box->lines(), (QStringList{"first", "second"}));  // the text has it already
        QTRY_VERIFY_WITH_TIMEOUT(b.box->updatesEnabled(), 20 * TextBox::kRepaintInterval * testsupport::timeScale());
    }

    void colorsAndFontsReachTheEditor_data() { readOnlyBoxTakesNoEdits_data(); }

    void colorsAndFontsReachTheEditor()
    {
        QFETCH(TextBox::Kind, kind);
        Box b(kind);
        // The first colour is for the text and the second for the background, as the two palette
        // roles below show.
        b.box->setColors(QColor(255, 0, 0), QColor(128, 128, 128));
        QCOMPARE(b.box->editor()->palette().color(QPalette::Text), QColor(255, 0, 0));
        QCOMPARE(b.box->editor()->palette().color(QPalette::Base), QColor(128, 128, 128));
        QFont font = b.box->font();
        font.setPixelSize(23);
        b.box->setFont(font);
        QCOMPARE(b.box->editor()->font().pixelSize(), 23);
    }

    // A palette set on the box reaches the editor, as on the old boxes that were
    // editors themselves (flvpicker's title list has a white background this way).
    void paletteOfTheBoxReachesTheEditor_data() { readOnlyBoxTakesNoEdits_data(); }

    void paletteOfTheBoxReachesTheEditor()
    {
        QFETCH(TextBox::Kind, kind);
        Box b(kind);
        // Starts from the box's present palette, so that the background is the one role that
        // changes.
        QPalette palette = b.box->palette();
        palette.setColor(QPalette::Base, QColor(1, 2, 3));
        b.box->setPalette(palette);
        QCOMPARE(b.box->editor()->palette().color(QPalette::Base), QColor(1, 2, 3));
    }

    // A seeded run of the edits a user makes, in any order: after every step the
    // display with its remembered breaks gives back the model exactly, and a cut
    // undone and redone gives back the text before and after it.
    void randomEditsKeepDisplayAndModelAgreeing_data()
    {
        QTest::addColumn<TextBox::Kind>("kind");
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u, 242u, 357u}) {
            QTest::addRow("multi-line, seed %u", seed) << TextBox::MultiLine << seed;
            QTest::addRow("one-line, seed %u", seed) << TextBox::OneLine << seed;
        }
    }

    void randomEditsKeepDisplayAndModelAgreeing()
    {
        QFETCH(TextBox::Kind, kind);
        QFETCH(quint32, seed);
        // The start text, the pieces and the draws are the same for a seed on each run, so a
        // failing row can be run again by its name.
        QRandomGenerator random(seed);
        Box b(kind);
        b.box->setText(QStringLiteral("a\rb\nc\r\nd"));
        const QStringList pieces
            = {QStringLiteral("\r"), QStringLiteral("\n"),   QStringLiteral("\r\n"), QStringLiteral("x"),
               QStringLiteral("yz"), QStringLiteral("\r\r"), QStringLiteral("\n\n")};
        const auto shownLength = [&] {
            if (QLineEdit *line = b.box->lineEdit())
                return int(line->text().size());
            return b.box->plainTextEdit()->document()->characterCount() - 1;
        };
        // Takes positions in the display, unlike Box::select(), because the random places are
        // drawn from the shown length and need no model position.
        const auto selectShown = [&](int from, int to) {
            if (QLineEdit *line = b.box->lineEdit()) {
                line->setSelection(from, to - from);
            } else {
                QTextCursor cursor = b.box->plainTextEdit()->textCursor();
                cursor.setPosition(from);
                cursor.setPosition(to, QTextCursor::KeepAnchor);
                b.box->plainTextEdit()->setTextCursor(cursor);
            }
        };
        QStringList done;
        for (int step = 0; step < 250; ++step) {
            const int length = shownLength();
            const int from = int(random.bounded(length + 1));
            QString name;
            // Twelve draws: typing, Enter, Backspace, Delete, undo, redo, a move up or down, a
            // paste, two for selecting, a cut, and the last for placing the cursor. Selections are
            // kept short, at most five characters, so that edits land on and around single breaks
            // and don't soon empty the box.
            switch (random.bounded(12)) {
            case 0:
                name = QStringLiteral("type:") + QChar(u'k' + random.bounded(3));
                break;
            case 1:
                name = QStringLiteral("enter");
                break;
            case 2:
                name = QStringLiteral("bs");
                break;
            case 3:
                name = QStringLiteral("del");
                break;
            case 4:
                name = QStringLiteral("undo");
                break;
            case 5:
                name = QStringLiteral("redo");
                break;
            case 6:
                name = random.bounded(2) ? QStringLiteral("up") : QStringLiteral("down");
                break;
            case 7: {
                QString text;
                for (int k = int(random.bounded(1, 5)); k > 0; --k)
                    text += pieces.at(int(random.bounded(int(pieces.size()))));
                // Half of the pastes carry the exact format, as from one of our boxes, and half
                // plain text as from another program, whose breaks the box may change. That is why
                // no expected text is worked out for a paste.
                const bool ours = random.bounded(2) == 0;
                if (ours)
                    QGuiApplication::clipboard()->setMimeData(TextBox::mimeDataFor(text));
                else
                    QGuiApplication::clipboard()->setText(text);
                // The name holds the pasted text for the failure message; further down it is cut
                // back to the plain "paste" step that Box::run() knows.
                name = (ours ? QStringLiteral("paste ours:") : QStringLiteral("paste foreign:")) + visible(text);
                break;
            }
            case 8:
            case 9: {
                const int to = std::min(length, from + int(random.bounded(6)));
                selectShown(from, to);
                name = QStringLiteral("select %1-%2").arg(from).arg(to);
                break;
            }
            case 10:
                name = QStringLiteral("cut");
                break;
            default:
                selectShown(from, from);
                name = QStringLiteral("cursor %1").arg(from);
                break;
            }
            done << name;
            const QString before = b.box->text();
            if (name.startsWith(QLatin1String("paste")))
                b.run(QStringLiteral("paste"));
            else if (name == QLatin1String("cut")) {
                // Asked before the cut, which takes the selection away. A cut with nothing
                // selected changes nothing, so the undo after it would take back some older edit
                // and the comparison with the text before would be wrong.
                const bool selected = b.box->lineEdit() ? b.box->lineEdit()->hasSelectedText()
                                                        : b.box->plainTextEdit()->textCursor().hasSelection();
                b.run(name);
                if (selected) {
                    const QString after = b.box->text();
                    b.run(QStringLiteral("undo"));
                    QVERIFY2(b.box->text() == before,
                             qPrintable(done.join(u',') + " / undo of the cut: " + visible(b.box->text()) + " for "
                                        + visible(before)));
                    // The redo also puts the box back where the cut had left it, so the steps that
                    // follow go on as if there had been the cut alone.
                    b.run(QStringLiteral("redo"));
                    QVERIFY2(b.box->text() == after,
                             qPrintable(done.join(u',') + " / redo of the cut: " + visible(b.box->text()) + " for "
                                        + visible(after)));
                }
            } else if (!name.startsWith(QLatin1String("select")) && !name.startsWith(QLatin1String("cursor")))
                b.run(name);
            // The rule checked after every step, moves and selections included: the shown text
            // with the remembered breaks is the model, character for character.
            QVERIFY2(b.box->textFromDisplay() == b.box->text(),
                     qPrintable(done.join(u',') + " / display " + visible(b.box->textFromDisplay()) + " model "
                                + visible(b.box->text())));
        }
    }

    // The shifting position list against a plain one, through many random edits.
    void positionIndexFollowsEdits()
    {
        QRandomGenerator random(12345);
        uikit::detail::PositionIndex index;
        std::vector<qsizetype> plain;
        qsizetype length = 1000;
        // 143 positions, from 0 to 994.
        for (qsizetype p = 0; p < length; p += 7)
            plain.push_back(p);
        index.assign(plain);
        for (int round = 0; round < 3000; ++round) {
            // Each round replaces the stretch from..to, at most 11 long and cut off at the end, by
            // a new one of 0 to 11. Pure insertions, pure removals and rounds that change nothing
            // come up as well.
            const qsizetype from = random.bounded(int(length + 1));
            const qsizetype to = std::min(length, from + random.bounded(12));
            const qsizetype newLength = random.bounded(12);
            // Positions inside the new stretch, about one place in three, in ascending order and
            // already counted in the text as it is after the edit.
            std::vector<qsizetype> added;
            for (qsizetype p = from; p < from + newLength; ++p)
                if (random.bounded(3) == 0)
                    added.push_back(p);
            // The plain list is rebuilt the slow way: positions below from stay, those in the
            // replaced stretch go, the added ones come in, and those at or past to move by the
            // change in length. With from 10, to 14 and a new length of 6, position 21 becomes 23.
            // The result stays in order.
            std::vector<qsizetype> next;
            for (qsizetype p : plain)
                if (p < from)
                    next.push_back(p);
            next.insert(next.end(), added.begin(), added.end());
            for (qsizetype p : plain)
                if (p >= to)
                    next.push_back(p + newLength - (to - from));
            plain = next;
            length += newLength - (to - from);
            index.replace(from, to, newLength, added);
            QCOMPARE(index.size(), qsizetype(plain.size()));
            const qsizetype probe = random.bounded(int(length + 1));
            // countBelow() leaves the probe itself out, so a position equal to it is not counted;
            // contains() is checked for that case.
            const qsizetype below = std::count_if(plain.begin(), plain.end(), [&](qsizetype p) { return p < probe; });
            QCOMPARE(index.countBelow(probe), below);
            QCOMPARE(index.contains(probe), std::find(plain.begin(), plain.end(), probe) != plain.end());
        }
        // Each position is compared at the end, after 3000 rounds of shifting, so a shift that
        // went wrong somewhere the probes did not look still shows up here.
        for (qsizetype k = 0; k < index.size(); ++k)
            QCOMPARE(index.at(k), plain[size_t(k)]);
    }
};

// Provides main() with a QApplication, which the widgets need. The class is defined in a source
// file, so the moc output for its slots has to be included after it.
QTEST_MAIN(TestTextBox)
#include "tst_textbox.moc"
