#pragma once
// The exact-text box of all three windows, in a one-line and a multi-line kind.
//
// Qt's editors turn every kind of line break into one paragraph break, so the box's
// exact text (CR LF, a lone CR and a lone LF kept apart, no-break spaces and other
// control characters as they came) lives in a model beside the widget. Commands,
// copy buttons and the clipboard see the model; the editor only shows it.
//
// A user's edit changes only what the user changed: the editor reports where it
// changed, how much went and how much came, and the box splices exactly that into the
// model. Nothing is ever read back from the whole display.
// - The multi-line kind shows each break of the model (CR LF, CR, LF, and the
//   characters Qt's document itself turns into a break) as one character and
//   remembers which break it stands for. Its editor's document holds many lines a
//   block (a block a line made filling a long text grow faster than the text): the
//   lines within a block end in line separators, all of the block's own kind of
//   break unless a separator is marked otherwise, and each block remembers the break
//   in front of it. Undo and redo of the editor restore those marks with the text, so
//   they come back exact. Where an edit joins or splits blocks, the editor's marks of
//   the lines at its ends can read as the wrong break; the box sets them back to the
//   model's in the same step of the history. A CR and a LF that a paste, a drop or
//   an append brings together show as the one break they make; where a deletion
//   brings them together (the X of CR X LF) they read as CR LF but show as the two
//   breaks they were, until the text is set anew.
// - The one-line kind shows each break as one space and keeps its own undo history,
//   since the line editor's history would only know the spaces.
// Enter inserts CR LF; a paste or a drop inserts the text that comes in (the first
// line of it in a one-line box): exact when it was copied from one of our boxes, with
// each lone LF read as CR LF when it comes from another program (incomingText()); a
// copy, cut or drag, and the X11 primary selection, carry the model's text of the
// selected stretch.
//
// Appended text reaches the model at once and the editor in one edit a paint: a run's
// lines come faster than a box is painted, and the editor's layout of each line alone
// cost as much as fetching it. What is still to be shown goes into the editor before
// the window paints, before any event reaches the editor, and whenever it is asked for
// through the box (editor(), plainTextEdit(), lineEdit(), a copy, undo and the like).

#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QMenu;
class QMimeData;

namespace uikit {

namespace detail {

// Sorted positions that shift as text is inserted and removed before them. A shift
// is recorded for a tail of the list and settled lazily as later edits move along
// it, so an edit costs the distance from the previous one, not the whole list.
class PositionIndex {
public:
    void clear();
    void assign(std::vector<qsizetype> positions);
    qsizetype size() const { return qsizetype(m_positions.size()); }
    qsizetype at(qsizetype k) const;
    // How many positions lie below x.
    qsizetype countBelow(qsizetype x) const;
    bool contains(qsizetype x) const;
    // [from, to) was replaced by a stretch of newLength that holds `added` (sorted,
    // absolute positions after the edit); positions at or past `to` move along.
    void replace(qsizetype from, qsizetype to, qsizetype newLength, const std::vector<qsizetype> &added);

private:
    void moveStepTo(qsizetype k);

    std::vector<qsizetype> m_positions;
    qsizetype m_stepFrom = 0;  // positions from here on owe m_stepDelta
    qsizetype m_stepDelta = 0;
};

class MultiLineEditor;
class OneLineEditor;

// How many lines the multi-line kind puts into one block of its editor's document. The
// editor lays out a whole block where it shows any of it, so a block holds about what
// a box shows; tests make it small to reach the seams between blocks with a few lines.
inline constexpr int kLinesPerBlock = 16;
void setLinesPerBlock(int lines);

}  // namespace detail

class TextBox : public QWidget {
    Q_OBJECT
public:
    enum Kind { OneLine, MultiLine };

    explicit TextBox(QWidget *parent = nullptr);  // a multi-line box
    explicit TextBox(Kind kind, QWidget *parent = nullptr);
    ~TextBox() override;

    Kind kind() const { return m_kind; }

    // The model: the box's exact text.
    const QString &text() const { return m_text; }
    void setText(const QString &text);
    void clearText();
    // Adds to the end (or the front); the display grows by the new part alone, so a
    // run's appends cost what they add. A break split across the seam (a CR at the end
    // and a LF at the start of the new part) is shown as the one break it makes. The
    // text appended since the last paint goes into the editor as one edit.
    void appendText(const QString &text);
    void prependText(const QString &text);
    // Adds one line the way a toolkit's line list does: the line and CR LF, after a
    // CR LF first when the text does not end in a break.
    void appendLine(const QString &line);
    // The lines of the text: a line ends at CR LF, a lone CR or a lone LF; a break at
    // the very end starts no further line.
    QStringList lines() const;
    // Brings every box's appended text into its editor now: where a window is about to
    // handle its events amid a run, so that what it paints there was shown before.
    static void showAllAppended();

    // A run appends lines faster than a box can be painted: painting the box after
    // every line made the painting, not the fetching, the cost of a run. Lines that
    // come within this interval of the last repaint are shown together.
    static constexpr int kRepaintInterval = 40;  // milliseconds

    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    // Text colour and background colour of the editing area.
    void setColors(const QColor &text, const QColor &background);
    void selectAll();
    // Multi-line kind only; the one-line kind ignores them.
    void setLineWrap(bool wrap);
    void setScrollBarPolicies(Qt::ScrollBarPolicy horizontal, Qt::ScrollBarPolicy vertical);
    void setTabChangesFocus(bool changesFocus);
    // Whether a view scrolled to the end stays at the end as text is appended.
    void setFollowsEnd(bool follows) { m_followsEnd = follows; }

    // Undo and redo of the user's edits (the editor's own keys and menu reach them too).
    void undo();
    void redo();

    // The menu the editor shows on a right click; the caller owns it. Its commands
    // work on the model as the keys do.
    QMenu *createContextMenu();

    // The widget that shows the text (a QLineEdit or a QPlainTextEdit), holding all of
    // the text once asked for. Change its looks freely; change its text only through
    // the box.
    QWidget *editor() const;
    QLineEdit *lineEdit() const;
    QPlainTextEdit *plainTextEdit() const;

    // What a one-line box shows for a text: each CR LF, lone CR and lone LF as one space.
    static QString oneLineDisplay(const QString &text);
    // The model's text of a stretch of the display (a selection, for instance).
    QString modelText(int displayFrom, int displayTo) const;
    // What a copy, cut or drag of the editor's selection carries; the caller owns it:
    // the model's text as plain text, and again under exactTextFormat.
    QMimeData *createMimeDataFromSelection() const;
    // The clipboard format under which our boxes put the model's text of a copy beside
    // text/plain (UTF-8). What comes in from another program has text/plain alone.
    static QString exactTextFormat();
    // The text that a paste or a drop of this data brings: the exact text when one of
    // our boxes put it there; otherwise the plain text with each lone LF read as
    // CR LF, the break every command of ours splits at (the desktop's other programs
    // end their lines with a bare LF).
    static QString incomingText(const QMimeData *data);
    // The data a copy of this text carries, as createMimeDataFromSelection() does.
    static QMimeData *mimeDataFor(const QString &text);
    // The text as the editor's display gives it back: its characters with, at each
    // break, the break the display remembers for it (or the break a space of the
    // one-line kind stands for). It always equals text().
    QString textFromDisplay() const;

signals:
    // Only for edits made by the user, not for text set by a command.
    void editedByUser();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class detail::MultiLineEditor;
    friend class detail::OneLineEditor;

    struct LineEdit {  // one step of the one-line kind's history
        int at;
        int shownRemoved;
        int shownAdded;
        QString removed;
        QString added;
        bool typed = false;  // typing, which later typing right after it joins
    };

    qsizetype toModel(qsizetype displayPos) const;
    QWidget *shownEditor() const;  // the editor, as it stands
    // The appended text still to be shown goes into the editor now.
    void showPending() const;
    void showAppended(const QString &text);
    void awaitShowing();
    void holdRepaint();
    template<class Change>
    void asProgram(Change change);
    void scrollToEndIfFollowing(bool wasAtEnd);
    bool viewAtEnd() const;

    // Multi-line kind.
    // An edit of the box's own whose model text it knows: at display position `at`,
    // the model's `piece` (shown as insertModelText shows it) takes the place of what
    // the edit removed.
    struct KnownEdit {
        qsizetype at;
        const QString *piece;
    };
    template<class Change>
    void editKnown(qsizetype at, const QString &piece, Change change);
    void insertShown(const QString &modelText);  // at the editor's cursor, as one edit
    void documentChanged(int position, int removed, int added);
    void readShown(qsizetype position, qsizetype end, QString &piece, std::vector<qsizetype> &crlf) const;
    QString modelBreakAt(qsizetype displayPos) const;
    QString shownBreakAt(qsizetype displayPos) const;
    void settleMarks(qsizetype position, qsizetype end);
    void selectLineAt(int displayPos);

    // One-line kind.
    int lineReplace(int from, int to, const QString &modelText, bool record);  // the shown length of modelText
    void lineTextChanged(const QString &shown);
    void lineInsertByUser(const QString &modelText);  // paste, drop
    void lineCopy(bool cut);
    void lineDeleteSelection();
    void lineDrag();
    void lineOfferSelection();

    Kind m_kind;
    detail::MultiLineEditor *m_plain = nullptr;
    detail::OneLineEditor *m_line = nullptr;
    QString m_text;
    QString m_pending;                 // the end of m_text, appended and not yet in the editor
    QPointer<QWidget> m_paintWatched;  // the window whose paints show m_pending
    detail::PositionIndex m_crlf;      // display positions of the breaks that stand for CR LF
    detail::PositionIndex m_cr;        // one-line kind: spaces that stand for a lone CR
    detail::PositionIndex m_lf;        // one-line kind: spaces that stand for a lone LF
    QString m_shown;                   // one-line kind: what the line editor held last
    qsizetype m_documentLength = 0;    // multi-line kind: the document's length last seen
    // Multi-line kind: the box's own edit under way, when its model text is known.
    const KnownEdit *m_known = nullptr;
    std::vector<LineEdit> m_undo, m_redo;
    int m_program = 0;  // > 0 while the box itself changes the editor
    bool m_forwarding = false;
    bool m_followsEnd = false;
    bool m_repaintHeld = false;
    bool m_listed = false;  // among the boxes that showAllAppended() brings up to date
    QElapsedTimer m_sinceRepaint;
};

}  // namespace uikit
