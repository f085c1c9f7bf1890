#include "uikit/textbox.h"

#include "collect/lines.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

namespace uikit {

namespace {

// The block format property that holds the model's text of the break in front of a
// block. It lives in the document, so the editor's undo and redo carry it along.
constexpr int kBreakProperty = QTextFormat::UserProperty + 0x5842;
// The block format property that holds the model's text of the breaks that end the
// lines within a block, each shown as a line separator; CR LF where it is not set.
constexpr int kInnerBreakProperty = QTextFormat::UserProperty + 0x5843;
// The character format property of a line separator that stands for something else
// than its block's inner break: the model's own line separator, or a break of a line
// that an edit brought into a block of another kind.
constexpr int kSeparatorProperty = QTextFormat::UserProperty + 0x5844;

constexpr char16_t kLineSeparator = QChar::LineSeparator;

// A block of the document holds up to this many lines, and about this many characters.
int linesPerBlock = detail::kLinesPerBlock;
constexpr qsizetype kCharsPerBlock = 4096;

// Characters that Qt's document turns into a paragraph break when inserted.
bool breaksBlock(QChar c)
{
    switch (c.unicode()) {
    case u'\r':
    case u'\n':
    case QChar::ParagraphSeparator:
    case 0xFDD0:  // the document's frame marks
    case 0xFDD1:
        return true;
    default:
        return false;
    }
}

QString breakBefore(const QTextBlock &block)
{
    const QVariant kept = block.blockFormat().property(kBreakProperty);
    // A break the box did not make itself is one the user typed: Enter gives CR LF.
    return kept.isValid() ? kept.toString() : QStringLiteral("\r\n");
}

QString innerBreak(const QTextBlockFormat &format)
{
    const QVariant kept = format.property(kInnerBreakProperty);
    return kept.isValid() ? kept.toString() : QStringLiteral("\r\n");
}

// The model's text of a line separator of this format in a block of that inner break.
QString separatorText(const QTextCharFormat &format, const QString &inner)
{
    const QVariant kept = format.property(kSeparatorProperty);
    return kept.isValid() ? kept.toString() : inner;
}

// The length of the break that starts at i: 2 for CR LF, else 1.
qsizetype breakLengthAt(const QString &text, qsizetype i)
{
    return text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n' ? 2 : 1;
}

// Inserts a model text at the cursor. The lines go into the document's blocks many at
// a time: a block holds up to linesPerBlock lines whose breaks are all of one kind,
// each shown as a line separator, the kind kept on the block (kInnerBreakProperty). A
// break of another kind, or one past a full block, starts a new block, which remembers
// it as the break in front of it (kBreakProperty) and takes it as its own inner kind.
// A block a line made the document's cost per line grow with its length: every block
// is a node of the document's trees, and filling 100,000 lines took 2.2 times as long
// as 50,000. The model's own line separators go in marked as themselves.
void insertModelText(QTextCursor &cursor, const QString &text)
{
    QTextCharFormat charFormat = cursor.charFormat();
    charFormat.clearProperty(QTextFormat::ObjectType);
    charFormat.clearProperty(kSeparatorProperty);
    QString inner = innerBreak(cursor.blockFormat());
    const QTextBlock start = cursor.block();
    qsizetype lines = start.text().count(QChar(kLineSeparator)) + 1;
    qsizetype chars = start.length();
    QString run;
    const auto flush = [&] {
        if (!run.isEmpty())
            cursor.insertText(run, charFormat);
        run.truncate(0);
    };
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype j = i;
        while (j < n && !breaksBlock(text.at(j)) && text.at(j) != kLineSeparator)
            ++j;
        run.append(text.constData() + i, j - i);
        chars += j - i;
        if (j == n)
            break;
        if (text.at(j) == kLineSeparator) {
            flush();
            QTextCharFormat own = charFormat;
            own.setProperty(kSeparatorProperty, QString(QChar(kLineSeparator)));
            cursor.insertText(QString(QChar(kLineSeparator)), own);
            ++lines;
            ++chars;
            i = j + 1;
            continue;
        }
        const qsizetype length = breakLengthAt(text, j);
        const QStringView kind = QStringView(text).mid(j, length);
        i = j + length;
        // A break that ends the text ends its block: text appended after it then goes
        // into a block of its own, which the editor lays out when it shows it, where
        // the lines already shown would be laid out again with every append.
        if (kind == inner && lines < linesPerBlock && chars < kCharsPerBlock && i < n) {
            run.append(QChar(kLineSeparator));
            ++lines;
            ++chars;
            continue;
        }
        flush();
        inner = kind.toString();
        QTextBlockFormat format = cursor.blockFormat();
        format.setProperty(kBreakProperty, inner);
        format.setProperty(kInnerBreakProperty, inner);
        cursor.insertBlock(format, charFormat);
        lines = 1;
        chars = 0;
    }
    flush();
}

// Appends the model's text of the display's [from, to) within one block's lines (the
// break that closes the block not included): its characters, and each line separator
// as the break it stands for, whose display position goes to crlf where that is CR LF.
void appendLinesOf(const QTextBlock &block, qsizetype from, qsizetype to, QString &out, std::vector<qsizetype> *crlf)
{
    const QString inner = innerBreak(block.blockFormat());
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const qsizetype start = fragment.position();
        const qsizetype end = start + fragment.length();
        if (end <= from)
            continue;
        if (start >= to)
            break;
        const QString shown = fragment.text();
        const qsizetype last = std::min(to, end) - start;
        QString separator;
        for (qsizetype k = std::max(from, start) - start; k < last;) {
            qsizetype s = shown.indexOf(QChar(kLineSeparator), k);
            if (s < 0 || s >= last)
                s = last;
            out.append(shown.constData() + k, s - k);
            if (s == last)
                break;
            if (separator.isNull())
                separator = separatorText(fragment.charFormat(), inner);
            if (crlf && separator.size() == 2)
                crlf->push_back(start + s);
            out += separator;
            k = s + 1;
        }
    }
}

// Where the CR LF breaks of a model text show when insertModelText puts it at display
// position `at` (each break shows as one character).
std::vector<qsizetype> crlfShownAt(const QString &text, qsizetype at)
{
    std::vector<qsizetype> shown;
    qsizetype pairs = 0;
    for (qsizetype i = text.indexOf(u'\r'); i >= 0 && i + 1 < text.size(); i = text.indexOf(u'\r', i + 1)) {
        if (text.at(i + 1) != u'\n')
            continue;
        shown.push_back(at + i - pairs);
        ++pairs;
        ++i;
    }
    return shown;
}

QEvent::Type showAppendedEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// The boxes whose appended text may still wait for their editors (each box once).
QList<TextBox *> &boxesWithAppended()
{
    static QList<TextBox *> boxes;
    return boxes;
}

}  // namespace

namespace detail {

// ---- PositionIndex ----

void PositionIndex::clear()
{
    m_positions.clear();
    m_stepFrom = 0;
    m_stepDelta = 0;
}

void PositionIndex::assign(std::vector<qsizetype> positions)
{
    m_positions = std::move(positions);
    m_stepFrom = size();
    m_stepDelta = 0;
}

qsizetype PositionIndex::at(qsizetype k) const
{
    return m_positions[size_t(k)] + (k >= m_stepFrom ? m_stepDelta : 0);
}

qsizetype PositionIndex::countBelow(qsizetype x) const
{
    qsizetype lo = 0, hi = size();
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (at(mid) < x)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

bool PositionIndex::contains(qsizetype x) const
{
    const qsizetype k = countBelow(x);
    return k < size() && at(k) == x;
}

void PositionIndex::moveStepTo(qsizetype k)
{
    if (m_stepDelta != 0) {
        if (k < m_stepFrom) {
            for (qsizetype j = k; j < m_stepFrom; ++j)
                m_positions[size_t(j)] -= m_stepDelta;
        } else {
            for (qsizetype j = m_stepFrom; j < k; ++j)
                m_positions[size_t(j)] += m_stepDelta;
        }
    }
    m_stepFrom = k;
}

void PositionIndex::replace(qsizetype from, qsizetype to, qsizetype newLength, const std::vector<qsizetype> &added)
{
    const qsizetype a = countBelow(from);
    const qsizetype b = countBelow(to);
    moveStepTo(b);
    m_stepDelta += newLength - (to - from);
    m_positions.erase(m_positions.begin() + a, m_positions.begin() + b);
    m_positions.insert(m_positions.begin() + a, added.begin(), added.end());
    m_stepFrom = a + qsizetype(added.size());
    if (m_stepFrom >= size())
        m_stepDelta = 0;
}

// ---- the editors ----

void setLinesPerBlock(int lines)
{
    linesPerBlock = std::max(1, lines);
}

// The plain-text layout, told how many lines each block holds before it lays the
// block out. It counts a block it has not laid out as one line, and so does the
// editor's scroll bar, which would then measure a long text by its blocks of many
// lines each; a relayout at a new width sets every count back to one.
class LineCountLayout : public QPlainTextDocumentLayout {
public:
    explicit LineCountLayout(QTextDocument *document)
        : QPlainTextDocumentLayout(document), m_blockCount(document->blockCount())
    {
        // The relayout says so with update(), before the editor measures the text.
        connect(this, &QAbstractTextDocumentLayout::update, this, &LineCountLayout::restoreCounts);
    }

protected:
    void documentChanged(int from, int removed, int added) override
    {
        QTextDocument *doc = document();
        const QTextBlock first = doc->findBlock(from);
        const QTextBlock last = doc->findBlock(from + added);
        // A change within one block the plain-text layout lays out at once, and the
        // count it finds then is what tells the editor the block grew; the blocks of
        // any other change keep the counts they have until they are shown.
        const bool laidOutNow = first == last && doc->blockCount() == m_blockCount;
        m_blockCount = doc->blockCount();
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            const int lines = int(block.text().count(QChar(kLineSeparator))) + 1;
            block.setUserState(lines);
            if (!laidOutNow)
                block.setLineCount(lines);
            m_multiLine = m_multiLine || lines > 1;
            if (block == last)
                break;
        }
        QPlainTextDocumentLayout::documentChanged(from, removed, added);
    }

private:
    int m_blockCount = 1;
    bool m_multiLine = false;  // some block may hold more than one line

    void restoreCounts()
    {
        // With a block of more than one line among them, the counts add up to more
        // than one a block; a relayout leaves one a block. This is the only time the
        // blocks are walked: an update() comes with every edit.
        QTextDocument *doc = document();
        if (!m_multiLine || doc->lineCount() > doc->blockCount())
            return;
        bool multiLine = false;
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            if (block.userState() <= 1)
                continue;
            multiLine = true;
            if (block.isVisible() && block.layout()->lineCount() == 0 && block.userState() > block.lineCount())
                block.setLineCount(block.userState());
        }
        m_multiLine = multiLine;
    }
};

class MultiLineEditor : public QPlainTextEdit {
public:
    explicit MultiLineEditor(TextBox *box) : QPlainTextEdit(box), m_box(box) {}

protected:
    // A triple click selects the line, as the editor's own did when each line was a
    // block of its own: it selects the block, which now holds many lines.
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        QPlainTextEdit::mouseDoubleClickEvent(event);
        m_doubleClickAt = event->position().toPoint();
        m_sinceDoubleClick.start();
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && m_sinceDoubleClick.isValid()
            && m_sinceDoubleClick.elapsed() < QApplication::doubleClickInterval()
            && (event->position().toPoint() - m_doubleClickAt).manhattanLength() < QApplication::startDragDistance()) {
            m_sinceDoubleClick.invalidate();
            m_box->selectLineAt(cursorForPosition(event->position().toPoint()).position());
            event->accept();
            return;
        }
        m_sinceDoubleClick.invalidate();
        QPlainTextEdit::mousePressEvent(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && !isReadOnly() && !(event->modifiers() & (Qt::AltModifier | Qt::MetaModifier))) {
            // Shift+Enter too: the editor would put a line separator into the text.
            m_box->insertShown(QStringLiteral("\r\n"));
            ensureCursorVisible();
            event->accept();
            return;
        }
        // A line separator the user types is one of the text's characters; as the
        // editor would insert it, it would read as the end of a line of its block.
        if (!isReadOnly() && event->text().contains(QChar(kLineSeparator))) {
            m_box->insertShown(event->text());
            ensureCursorVisible();
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

    void inputMethodEvent(QInputMethodEvent *event) override
    {
        if (!isReadOnly() && event->commitString().contains(QChar(kLineSeparator)) && event->preeditString().isEmpty()
            && event->replacementLength() == 0) {
            m_box->insertShown(event->commitString());
            ensureCursorVisible();
            event->accept();
            return;
        }
        QPlainTextEdit::inputMethodEvent(event);
    }

    // Copy, cut and drag all take their data from here.
    QMimeData *createMimeDataFromSelection() const override { return m_box->createMimeDataFromSelection(); }

    void insertFromMimeData(const QMimeData *source) override
    {
        if (isReadOnly() || !source || !(source->hasText() || source->hasFormat(TextBox::exactTextFormat())))
            return;
        m_box->insertShown(TextBox::incomingText(source));
        ensureCursorVisible();
    }

private:
    TextBox *m_box;
    QElapsedTimer m_sinceDoubleClick;
    QPoint m_doubleClickAt;
};

class OneLineEditor : public QLineEdit {
public:
    explicit OneLineEditor(TextBox *box) : QLineEdit(box), m_box(box) { setMaxLength(std::numeric_limits<int>::max()); }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event == QKeySequence::Copy) {
            m_box->lineCopy(false);
        } else if (event == QKeySequence::Cut) {
            m_box->lineCopy(!isReadOnly());
        } else if (event == QKeySequence::Paste && !isReadOnly()) {
            m_box->lineInsertByUser(TextBox::incomingText(QGuiApplication::clipboard()->mimeData()));
        } else if (event == QKeySequence::Undo && !isReadOnly()) {
            m_box->undo();
        } else if (event == QKeySequence::Redo && !isReadOnly()) {
            m_box->redo();
        } else {
            QLineEdit::keyPressEvent(event);
            m_box->lineOfferSelection();
            return;
        }
        event->accept();
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        QLineEdit::mouseDoubleClickEvent(event);
        m_box->lineOfferSelection();
    }

    void contextMenuEvent(QContextMenuEvent *event) override
    {
        QMenu *menu = m_box->createContextMenu();
        menu->exec(event->globalPos());
        delete menu;
    }

    void dropEvent(QDropEvent *event) override
    {
        // A drop of its own selection would move text within the line by the display's
        // places; the one-line box takes drops from elsewhere only.
        const QMimeData *mime = event->mimeData();
        if (isReadOnly() || !(mime->hasText() || mime->hasFormat(TextBox::exactTextFormat()))
            || event->source() == this) {
            event->ignore();
            return;
        }
        setCursorPosition(cursorPositionAt(event->position().toPoint()));
        m_box->lineInsertByUser(TextBox::incomingText(mime));
        event->acceptProposedAction();
    }

    // The line editor's own drag would carry the display, so the box starts the drag
    // of a selection itself (where the window allows dragging at all).
    void mousePressEvent(QMouseEvent *event) override
    {
        m_dragArmed = false;
        if (dragEnabled() && event->button() == Qt::LeftButton && hasSelectedText()) {
            const int at = cursorPositionAt(event->position().toPoint());
            const int from = selectionStart();
            if (at >= from && at < from + int(selectedText().size())) {
                m_dragArmed = true;
                m_dragFrom = event->position().toPoint();
                event->accept();
                return;
            }
        }
        QLineEdit::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_dragArmed) {
            QLineEdit::mouseMoveEvent(event);
            return;
        }
        if ((event->position().toPoint() - m_dragFrom).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragArmed = false;
            m_box->lineDrag();
        }
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (m_dragArmed) {  // a click into the selection that never became a drag
            m_dragArmed = false;
            setCursorPosition(cursorPositionAt(event->position().toPoint()));
            event->accept();
            return;
        }
        // The selection paste of X11 desktops, the same way as a paste.
        if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() && !isReadOnly()) {
            setCursorPosition(cursorPositionAt(event->position().toPoint()));
            m_box->lineInsertByUser(
                TextBox::incomingText(QGuiApplication::clipboard()->mimeData(QClipboard::Selection)));
            event->accept();
            return;
        }
        QLineEdit::mouseReleaseEvent(event);
        m_box->lineOfferSelection();
    }

private:
    TextBox *m_box;
    bool m_dragArmed = false;
    QPoint m_dragFrom;
};

}  // namespace detail

// ---- TextBox ----

TextBox::TextBox(QWidget *parent) : TextBox(MultiLine, parent) {}

TextBox::TextBox(Kind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    if (kind == OneLine) {
        m_line = new detail::OneLineEditor(this);
        connect(m_line, &QLineEdit::textChanged, this, &TextBox::lineTextChanged);
    } else {
        m_plain = new detail::MultiLineEditor(this);
        auto *document = new QTextDocument(m_plain);
        document->setDocumentLayout(new detail::LineCountLayout(document));
        m_plain->setDocument(document);
        connect(document, &QTextDocument::contentsChange, this, &TextBox::documentChanged);
        m_plain->viewport()->installEventFilter(this);
    }
    // Whatever reaches the editor (a key, a click, a paint, a look at its size) finds
    // the appended text in it.
    shownEditor()->installEventFilter(this);
    setFocusProxy(shownEditor());
    setFocusPolicy(shownEditor()->focusPolicy());
}

TextBox::~TextBox()
{
    // The editor's document reports its own teardown; the model needs none of it.
    if (m_plain)
        disconnect(m_plain->document(), nullptr, this, nullptr);
    if (m_line)
        disconnect(m_line, nullptr, this, nullptr);
    if (m_paintWatched)
        m_paintWatched->removeEventFilter(this);
    if (m_listed)
        boxesWithAppended().removeOne(this);
}

QWidget *TextBox::shownEditor() const
{
    return m_line ? static_cast<QWidget *>(m_line) : static_cast<QWidget *>(m_plain);
}

QWidget *TextBox::editor() const
{
    showPending();
    return shownEditor();
}

QLineEdit *TextBox::lineEdit() const
{
    showPending();
    return m_line;
}
QPlainTextEdit *TextBox::plainTextEdit() const
{
    showPending();
    return m_plain;
}

void TextBox::resizeEvent(QResizeEvent *event)
{
    shownEditor()->setGeometry(0, 0, event->size().width(), event->size().height());
    QWidget::resizeEvent(event);
}

namespace {

// The editor's own upkeep, which neither shows nor takes text: an edit posts some of
// it, and a new edit for each would hand the appended text over a little at a time.
bool editorUpkeep(QEvent::Type type)
{
    switch (type) {
    case QEvent::MetaCall:
    case QEvent::Timer:
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
    case QEvent::ChildRemoved:
    case QEvent::DeferredDelete:
    case QEvent::LayoutRequest:
    case QEvent::UpdateLater:
    case QEvent::Polish:
    case QEvent::PolishRequest:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool TextBox::eventFilter(QObject *watched, QEvent *event)
{
    // The window's paint request comes before any of its widgets is painted; the edit
    // made here is painted with them. A box held back or hidden is not painted then.
    if (!m_pending.isEmpty()
        && (watched == m_paintWatched ? event->type() == QEvent::UpdateRequest && isVisible() && updatesEnabled()
                                      : !editorUpkeep(event->type())))
        showPending();
    return QWidget::eventFilter(watched, event);
}

bool TextBox::event(QEvent *event)
{
    if (event->type() == showAppendedEvent()) {
        if (isVisible() && updatesEnabled())
            showPending();
        return true;
    }
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
        // Keys sent to the box go to its editor, as they would to the old boxes that
        // were editors themselves. An editor that ignores a key passes it back up
        // through this box; it then goes on to the window.
        if (!m_forwarding) {
            m_forwarding = true;
            QCoreApplication::sendEvent(shownEditor(), event);
            m_forwarding = false;
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

qsizetype TextBox::toModel(qsizetype displayPos) const
{
    return displayPos + m_crlf.countBelow(displayPos);
}

QString TextBox::modelText(int displayFrom, int displayTo) const
{
    showPending();
    if (displayTo < displayFrom)
        std::swap(displayFrom, displayTo);
    const qsizetype from = toModel(displayFrom);
    return m_text.mid(from, toModel(displayTo) - from);
}

template<class Change>
void TextBox::asProgram(Change change)
{
    ++m_program;
    change();
    --m_program;
}

QString TextBox::oneLineDisplay(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            out.append(u' ');
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
        } else {
            out.append(c);
        }
    }
    return out;
}

QStringList TextBox::lines() const
{
    return collect::lines(m_text);
}

void TextBox::setText(const QString &newText)
{
    // The new text may be this box's own (a command that changed nothing writes back
    // what it read): it is held before the old text goes, which would empty it.
    const QString text = newText;
    // What was still to be shown goes with the rest of the old text.
    m_text.chop(m_pending.size());
    m_pending.clear();
    if (m_line) {
        asProgram([&] { lineReplace(0, int(m_shown.size()), text, false); });
        m_line->setCursorPosition(int(m_shown.size()));
        m_undo.clear();
        m_redo.clear();
        return;
    }
    QTextDocument *document = m_plain->document();
    asProgram([&] {
        // A command's text is no step the user can undo, as with any editor's setText.
        document->setUndoRedoEnabled(false);
        // The old text goes first, as an edit of its own: the plain-text layout then
        // starts the new text with no widest line. Replaced in one edit, it kept the
        // old text's widest line, and when the same line of the new text was narrower
        // it measured every block of the document to find the new widest one. The
        // document drops it whole: removed as a selection, a long text went block by
        // block, each one looked up from the document's root. The block that stays of
        // such a removal has the format of the old text's last block; so has the first
        // block here, which a break that the editor itself makes in it takes on.
        const QTextBlockFormat kept = document->lastBlock().blockFormat();
        document->clear();
        editKnown(0, text, [&] {
            QTextCursor cursor(document);
            cursor.beginEditBlock();
            if (kept != cursor.blockFormat())
                cursor.setBlockFormat(kept);
            insertModelText(cursor, text);
            cursor.endEditBlock();
        });
        document->setUndoRedoEnabled(true);
    });
    m_plain->setTextCursor(QTextCursor(document));
}

template<class Change>
void TextBox::editKnown(qsizetype at, const QString &piece, Change change)
{
    const KnownEdit known{at, &piece};
    m_known = &known;
    change();
    m_known = nullptr;  // an edit that changed nothing reported nothing
}

void TextBox::clearText()
{
    setText(QString());
}

bool TextBox::viewAtEnd() const
{
    if (!m_plain)
        return false;
    const QScrollBar *bar = m_plain->verticalScrollBar();
    return bar->value() == bar->maximum();
}

void TextBox::scrollToEndIfFollowing(bool wasAtEnd)
{
    if (m_followsEnd && wasAtEnd && m_plain)
        m_plain->verticalScrollBar()->setValue(m_plain->verticalScrollBar()->maximum());
}

void TextBox::appendText(const QString &text)
{
    if (text.isEmpty())
        return;
    holdRepaint();
    if (m_line) {
        // The history's places no longer hold; the line editors drop theirs as well.
        m_undo.clear();
        m_redo.clear();
    }
    if (m_pending.isEmpty())
        awaitShowing();
    m_text += text;
    m_pending += text;
}

void TextBox::showPending() const
{
    if (m_pending.isEmpty())
        return;
    auto *self = const_cast<TextBox *>(this);
    self->showAppended(std::exchange(self->m_pending, QString()));
}

void TextBox::showAllAppended()
{
    // A box shown here may append to another box (a slot of editedByUser): the list is
    // taken first, and what comes meanwhile waits for the next time.
    const QList<TextBox *> boxes = std::exchange(boxesWithAppended(), {});
    for (TextBox *box : boxes)
        box->m_listed = false;
    for (TextBox *box : boxes)
        box->showPending();
}

// The editor takes the appended text at the next turn of the event loop, where the box
// can be painted; a box held back takes it when its hold ends and it is painted, a
// hidden one when it is shown. The request also wakes the loop, as an edit of the
// editor did, so that what was queued meanwhile (a click, a close) is handled at the
// next turn as well.
void TextBox::awaitShowing()
{
    QWidget *w = window();
    if (w != m_paintWatched) {
        if (m_paintWatched)
            m_paintWatched->removeEventFilter(this);
        m_paintWatched = w;
        w->installEventFilter(this);
    }
    if (!std::exchange(m_listed, true))
        boxesWithAppended().append(this);
    QCoreApplication::postEvent(this, new QEvent(showAppendedEvent()));
}

// The text leaves the model's end for a moment and comes back through the editor, the
// way every change reaches the model.
void TextBox::showAppended(const QString &text)
{
    m_text.chop(text.size());
    // A CR at the end and a LF at the start of the new part make one CR LF: the break
    // already shown for the CR is replaced by the CR LF one.
    const bool joins = m_text.endsWith(u'\r') && text.startsWith(u'\n');
    if (m_line) {
        const int end = int(m_shown.size());
        asProgram([&] {
            if (joins)
                lineReplace(end - 1, end, QLatin1Char('\r') + text, false);
            else
                lineReplace(end, end, text, false);
        });
        return;
    }
    const bool atEnd = viewAtEnd();
    const QString shown = joins ? QLatin1Char('\r') + text : text;
    asProgram([&] {
        editKnown(m_documentLength - (joins ? 1 : 0), shown, [&] {
            QTextCursor cursor(m_plain->document());
            cursor.movePosition(QTextCursor::End);
            cursor.beginEditBlock();
            if (joins) {
                cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
            }
            insertModelText(cursor, shown);
            cursor.endEditBlock();
        });
    });
    scrollToEndIfFollowing(atEnd);
}

void TextBox::prependText(const QString &text)
{
    if (text.isEmpty())
        return;
    showPending();
    holdRepaint();
    const bool joins = text.endsWith(u'\r') && m_text.startsWith(u'\n');
    if (m_line) {
        asProgram([&] { lineReplace(0, joins ? 1 : 0, joins ? text + QLatin1Char('\n') : text, false); });
        m_undo.clear();
        m_redo.clear();
        return;
    }
    const QString shown = joins ? text + QLatin1Char('\n') : text;
    asProgram([&] {
        editKnown(0, shown, [&] {
            QTextCursor cursor(m_plain->document());
            cursor.beginEditBlock();
            if (joins) {
                cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
            }
            insertModelText(cursor, shown);
            cursor.endEditBlock();
        });
    });
}

void TextBox::appendLine(const QString &line)
{
    QString added;
    if (!m_text.isEmpty() && !m_text.endsWith(u'\n') && !m_text.endsWith(u'\r'))
        added = QStringLiteral("\r\n");
    added += line + QStringLiteral("\r\n");
    appendText(added);
}

void TextBox::holdRepaint()
{
    if (m_repaintHeld)
        return;
    if (!m_sinceRepaint.isValid() || m_sinceRepaint.elapsed() >= kRepaintInterval) {
        // The first text after a quiet spell is shown at once.
        m_sinceRepaint.start();
        return;
    }
    m_repaintHeld = true;
    setUpdatesEnabled(false);
    QTimer::singleShot(kRepaintInterval - int(m_sinceRepaint.elapsed()), this, [this] {
        m_repaintHeld = false;
        m_sinceRepaint.start();
        setUpdatesEnabled(true);  // repaints the box with everything held back
    });
}

void TextBox::setReadOnly(bool readOnly)
{
    if (m_line)
        m_line->setReadOnly(readOnly);
    else
        m_plain->setReadOnly(readOnly);
}

bool TextBox::isReadOnly() const
{
    return m_line ? m_line->isReadOnly() : m_plain->isReadOnly();
}

void TextBox::setColors(const QColor &text, const QColor &background)
{
    QWidget *w = shownEditor();
    QPalette p = w->palette();
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Base, background);
    w->setPalette(p);
}

void TextBox::selectAll()
{
    showPending();
    if (m_line)
        m_line->selectAll();
    else
        m_plain->selectAll();
}

void TextBox::setLineWrap(bool wrap)
{
    if (!m_plain)
        return;
    m_plain->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    m_plain->setWordWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
}

void TextBox::setScrollBarPolicies(Qt::ScrollBarPolicy horizontal, Qt::ScrollBarPolicy vertical)
{
    if (!m_plain)
        return;
    m_plain->setHorizontalScrollBarPolicy(horizontal);
    m_plain->setVerticalScrollBarPolicy(vertical);
}

void TextBox::setTabChangesFocus(bool changesFocus)
{
    if (m_plain)
        m_plain->setTabChangesFocus(changesFocus);
}

void TextBox::undo()
{
    showPending();
    if (m_plain) {
        m_plain->undo();
        return;
    }
    if (m_undo.empty() || isReadOnly())
        return;
    LineEdit step = std::move(m_undo.back());
    m_undo.pop_back();
    // The text put back can show shorter than it did (a CR and a LF that stood apart
    // as two spaces come back as the one CR LF they read as): the step keeps the
    // length it shows now, so that a redo takes away just that.
    step.shownRemoved = lineReplace(step.at, step.at + step.shownAdded, step.removed, false);
    m_redo.push_back(std::move(step));
    emit editedByUser();
}

void TextBox::redo()
{
    showPending();
    if (m_plain) {
        m_plain->redo();
        return;
    }
    if (m_redo.empty() || isReadOnly())
        return;
    LineEdit step = std::move(m_redo.back());
    m_redo.pop_back();
    step.shownAdded = lineReplace(step.at, step.at + step.shownRemoved, step.added, false);
    m_undo.push_back(std::move(step));
    emit editedByUser();
}

QMenu *TextBox::createContextMenu()
{
    showPending();
    if (m_plain)
        return m_plain->createStandardContextMenu();
    // The line editor's own menu would copy the display and undo by the display, so
    // the box builds the same menu on its own steps.
    auto *menu = new QMenu(this);
    const bool editable = !isReadOnly();
    const bool selected = m_line->hasSelectedText();
    const auto add = [&](const char *caption, QKeySequence::StandardKey key, bool enabled, auto handler) {
        QString text = QCoreApplication::translate("QLineEdit", caption);
        const QKeySequence shortcut(key);
        if (!shortcut.isEmpty())
            text += QLatin1Char('\t') + shortcut.toString(QKeySequence::NativeText);
        QAction *action = menu->addAction(text);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, handler);
    };
    if (editable) {
        add("&Undo", QKeySequence::Undo, !m_undo.empty(), [this] { undo(); });
        add("&Redo", QKeySequence::Redo, !m_redo.empty(), [this] { redo(); });
        menu->addSeparator();
        add("Cu&t", QKeySequence::Cut, selected, [this] { lineCopy(true); });
    }
    add("&Copy", QKeySequence::Copy, selected, [this] { lineCopy(false); });
    if (editable) {
        add("&Paste", QKeySequence::Paste, !incomingText(QGuiApplication::clipboard()->mimeData()).isEmpty(),
            [this] { lineInsertByUser(incomingText(QGuiApplication::clipboard()->mimeData())); });
        add("Delete", QKeySequence::UnknownKey, selected, [this] { lineDeleteSelection(); });
    }
    menu->addSeparator();
    add("Select All", QKeySequence::SelectAll, !m_text.isEmpty(), [this] { m_line->selectAll(); });
    return menu;
}

// ---- multi-line kind ----

void TextBox::insertShown(const QString &modelText)
{
    QTextCursor cursor = m_plain->textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    // A LF that comes right after a lone CR, or a CR right before a lone LF, makes one
    // CR LF with it: the break shown for the lone one is replaced by the CR LF one.
    QString text = modelText;
    if (text.startsWith(u'\n') && shownBreakAt(cursor.position() - 1) == QLatin1String("\r")) {
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        text.prepend(u'\r');
    }
    if (text.endsWith(u'\r') && shownBreakAt(cursor.position()) == QLatin1String("\n")) {
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        text.append(u'\n');
    }
    insertModelText(cursor, text);
    cursor.endEditBlock();
    m_plain->setTextCursor(cursor);
}

// Every change of the document, the user's and the box's own, comes here as one
// stretch: what stood in [position, position + removed) before now stands in
// [position, position + added). The model's text of the old stretch is replaced by
// the new stretch's characters and remembered breaks; nothing else is read.
void TextBox::documentChanged(int position, int, int added)
{
    QTextDocument *document = m_plain->document();
    const qsizetype oldLength = m_documentLength;
    const qsizetype newLength = document->characterCount() - 1;  // without the closing mark
    // The document counts its closing paragraph mark into some changes.
    if (position + added > newLength)
        added = int(newLength - position);
    if (added < 0)
        added = 0;
    const qsizetype removed = added - (newLength - oldLength);
    const qsizetype end = position + added;

    QString piece;
    std::vector<qsizetype> crlf;
    // The box's own edit of a text it knows (a text set, appended or prepended) is not
    // read back: reading a long text's every block back cost as much as the edit.
    // What the document says changed is checked against it all the same.
    bool taken = false;
    if (const KnownEdit *known = std::exchange(m_known, nullptr); known && known->at == position) {
        crlf = crlfShownAt(*known->piece, position);
        taken = known->piece->size() - qsizetype(crlf.size()) == added;
        if (taken)
            piece = *known->piece;
        else
            crlf.clear();
    }
    if (!taken)
        readShown(position, end, piece, crlf);
    const qsizetype modelFrom = toModel(position);
    const qsizetype modelTo = toModel(position + removed);
    // A text that comes whole is taken as it is, and one that comes at an end is
    // inserted there: QString keeps room at both ends, where a replace moved the
    // whole text along for every page that a reverse-order run put in front.
    if (modelFrom == 0 && modelTo == m_text.size())
        m_text = std::move(piece);
    else if (modelFrom == modelTo)
        m_text.insert(modelFrom, piece);
    else
        m_text.replace(modelFrom, modelTo - modelFrom, piece);
    m_crlf.replace(position, position + removed, added, crlf);
    m_documentLength = newLength;
    settleMarks(position, end);
    if (m_program == 0)
        emit editedByUser();
}

// The model's text of the display's [position, end) and where its CR LF breaks show,
// read in one pass, a break as one character, the blocks walked along it by their
// lengths: each block's text() and position() searched the document from its root.
void TextBox::readShown(qsizetype position, qsizetype end, QString &piece, std::vector<qsizetype> &crlf) const
{
    QTextDocument *document = m_plain->document();
    QTextBlock block = document->findBlock(int(position));
    piece.reserve(end - position + document->findBlock(int(end)).blockNumber() - block.blockNumber());
    for (qsizetype start = block.position(); block.isValid() && start <= end;) {
        const qsizetype length = block.length();
        const qsizetype mark = start + length - 1;  // the break after this block
        const qsizetype from = std::max<qsizetype>(position, start);
        const qsizetype to = std::min(end, mark);
        if (to > from)
            appendLinesOf(block, from, to, piece, &crlf);
        const QTextBlock next = block.next();
        if (mark >= position && mark < end && next.isValid()) {
            const QString kept = breakBefore(next);
            if (kept.size() == 2)
                crlf.push_back(mark);
            piece += kept;
        }
        start += length;
        block = next;
    }
}

// The model's break at a display position that shows one.
QString TextBox::modelBreakAt(qsizetype displayPos) const
{
    if (m_crlf.contains(displayPos))
        return QStringLiteral("\r\n");
    const qsizetype at = toModel(displayPos);
    return at < m_text.size() ? QString(m_text.at(at)) : QStringLiteral("\r\n");
}

// The model's text of the break that the display shows at a position, as its marks
// say; empty where it shows none (or the model's own line separator).
QString TextBox::shownBreakAt(qsizetype displayPos) const
{
    QTextDocument *document = m_plain->document();
    if (displayPos < 0 || displayPos >= document->characterCount() - 1)
        return QString();
    const QChar c = document->characterAt(int(displayPos));
    if (c == QChar::ParagraphSeparator)
        return breakBefore(document->findBlock(int(displayPos) + 1));
    if (c != kLineSeparator)
        return QString();
    QTextCursor after(document);
    after.setPosition(int(displayPos) + 1);  // its format is that of the character before
    const QString kind = separatorText(after.charFormat(), innerBreak(after.blockFormat()));
    return kind == QChar(kLineSeparator) ? QString() : kind;
}

// The marks of the display are set to the model where they read otherwise, in the same
// step of the history as the edit, so that undo and redo keep them:
// - the break in front of the block where the edit began: an edit that joins two lines
//   (Delete at a line's end, Backspace at its start, a selection across breaks going)
//   leaves the joined line with the mark of one of the two breaks, not always the one
//   that stays. That break is outside the edit, so the model still holds it;
// - the line separators of the blocks at both ends of the edit: a block split or
//   joined there holds lines of another block, which it would read by its own kind.
// What lies between was read from the display, or put there, as the model has it.
void TextBox::settleMarks(qsizetype position, qsizetype end)
{
    QTextDocument *document = m_plain->document();
    const QTextBlock first = document->findBlock(int(position));
    if (!first.isValid())
        return;
    QString before;
    if (first.previous().isValid()) {
        const QString wanted = modelBreakAt(first.position() - 1);
        if (breakBefore(first) != wanted)
            before = wanted;
    }
    std::vector<std::pair<qsizetype, QString>> separators;
    const auto check = [&](const QTextBlock &block) {
        const QString inner = innerBreak(block.blockFormat());
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString shown = fragment.text();
            QString read;
            for (qsizetype k = shown.indexOf(QChar(kLineSeparator)); k >= 0;
                 k = shown.indexOf(QChar(kLineSeparator), k + 1)) {
                if (read.isNull())
                    read = separatorText(fragment.charFormat(), inner);
                const qsizetype at = fragment.position() + k;
                if (QString wanted = modelBreakAt(at); wanted != read)
                    separators.emplace_back(at, std::move(wanted));
            }
        }
    };
    check(first);
    if (const QTextBlock last = document->findBlock(int(end)); last.isValid() && last != first)
        check(last);
    if (before.isNull() && separators.empty())
        return;
    ++m_program;
    QTextCursor cursor(first);
    if (document->isUndoRedoEnabled() && document->availableUndoSteps() > 0)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    if (!before.isNull()) {
        QTextBlockFormat format = first.blockFormat();
        format.setProperty(kBreakProperty, before);
        cursor.setBlockFormat(format);
    }
    for (const auto &[at, wanted] : separators) {
        cursor.setPosition(int(at));
        cursor.setPosition(int(at) + 1, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setProperty(kSeparatorProperty, wanted);
        cursor.mergeCharFormat(format);
    }
    cursor.endEditBlock();
    --m_program;
}

// The line at a display position and the break that ends it, as the editor's own
// triple click took a block when each line was one.
void TextBox::selectLineAt(int displayPos)
{
    QTextDocument *document = m_plain->document();
    const QTextBlock block = document->findBlock(displayPos);
    if (!block.isValid())
        return;
    const QString shown = block.text();
    const qsizetype at = std::clamp<qsizetype>(displayPos - block.position(), 0, shown.size());
    const qsizetype from = at > 0 ? shown.lastIndexOf(QChar(kLineSeparator), at - 1) + 1 : 0;
    qsizetype to = shown.indexOf(QChar(kLineSeparator), at);
    if (to < 0)
        to = shown.size();
    qsizetype end = block.position() + to;
    if (end < document->characterCount() - 1)
        ++end;
    QTextCursor cursor(document);
    cursor.setPosition(int(block.position() + from));
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    m_plain->setTextCursor(cursor);
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection())
        clipboard->setMimeData(createMimeDataFromSelection(), QClipboard::Selection);
}

// ---- one-line kind ----

int TextBox::lineReplace(int from, int to, const QString &modelText, bool record)
{
    const qsizetype modelFrom = toModel(from);
    const qsizetype modelTo = toModel(to);
    QString shown;
    shown.reserve(modelText.size());
    std::vector<qsizetype> crlf, cr, lf;
    const qsizetype n = modelText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = modelText.at(i);
        if (c != u'\r' && c != u'\n') {
            shown.append(c);
            continue;
        }
        const qsizetype at = from + shown.size();
        if (c == u'\r' && i + 1 < n && modelText.at(i + 1) == u'\n') {
            crlf.push_back(at);
            ++i;
        } else {
            (c == u'\r' ? cr : lf).push_back(at);
        }
        shown.append(u' ');
    }
    LineEdit step{from, to - from, int(shown.size()), m_text.mid(modelFrom, modelTo - modelFrom), modelText};
    m_text.replace(modelFrom, modelTo - modelFrom, modelText);
    m_crlf.replace(from, to, shown.size(), crlf);
    m_cr.replace(from, to, shown.size(), cr);
    m_lf.replace(from, to, shown.size(), lf);
    // The line editor's own history stays empty: the box keeps the history, and
    // an insert() would record every character there, for every status line set.
    QString next = m_shown;
    next.replace(from, to - from, shown);
    asProgram([&] {
        m_line->setText(next);
        m_line->setCursorPosition(from + int(shown.size()));
    });
    m_shown = next;
    if (record) {
        m_undo.push_back(std::move(step));
        m_redo.clear();
    }
    return int(shown.size());
}

// The line editor changed its own text (typing, Backspace, Delete): find the stretch
// that changed. The cursor stands at the end of what came in, which settles where a
// space went when it stands beside a space that is a break.
void TextBox::lineTextChanged(const QString &shown)
{
    if (m_program > 0)
        return;
    const qsizetype oldSize = m_shown.size(), newSize = shown.size();
    const qsizetype cursor = m_line->cursorPosition();
    qsizetype suffix = 0;
    const qsizetype maxSuffix = std::min({oldSize, newSize, newSize - cursor});
    while (suffix < maxSuffix && m_shown.at(oldSize - 1 - suffix) == shown.at(newSize - 1 - suffix))
        ++suffix;
    qsizetype prefix = 0;
    const qsizetype maxPrefix = std::min(oldSize, newSize) - suffix;
    while (prefix < maxPrefix && m_shown.at(prefix) == shown.at(prefix))
        ++prefix;
    const qsizetype oldEnd = oldSize - suffix, newEnd = newSize - suffix;
    const QString added = shown.mid(prefix, newEnd - prefix);

    const qsizetype modelFrom = toModel(prefix);
    const qsizetype modelTo = toModel(oldEnd);
    LineEdit step{int(prefix),
                  int(oldEnd - prefix),
                  int(added.size()),
                  m_text.mid(modelFrom, modelTo - modelFrom),
                  added,
                  oldEnd == prefix && !added.isEmpty()};
    m_text.replace(modelFrom, modelTo - modelFrom, added);
    m_crlf.replace(prefix, oldEnd, added.size(), {});
    m_cr.replace(prefix, oldEnd, added.size(), {});
    m_lf.replace(prefix, oldEnd, added.size(), {});
    m_shown = shown;

    // Typing runs into one step of the history, as in the editors; a paste, a drop or
    // an undone step before it stays a step of its own.
    LineEdit *last = m_undo.empty() ? nullptr : &m_undo.back();
    if (last && step.typed && last->typed && step.at == last->at + last->shownAdded) {
        last->shownAdded += step.shownAdded;
        last->added += step.added;
    } else {
        m_undo.push_back(std::move(step));
    }
    m_redo.clear();
    emit editedByUser();
}

void TextBox::lineInsertByUser(const QString &modelText)
{
    // A one-line box takes the first line of what comes in.
    qsizetype firstBreak = 0;
    while (firstBreak < modelText.size() && modelText.at(firstBreak) != u'\r' && modelText.at(firstBreak) != u'\n')
        ++firstBreak;
    const QString first = modelText.left(firstBreak);
    int from = m_line->cursorPosition(), to = from;
    if (m_line->hasSelectedText()) {
        from = m_line->selectionStart();
        to = from + int(m_line->selectedText().size());
    }
    if (first.isEmpty() && from == to)
        return;
    lineReplace(from, to, first, true);
    emit editedByUser();
}

void TextBox::lineDeleteSelection()
{
    if (!m_line->hasSelectedText() || isReadOnly())
        return;
    const int from = m_line->selectionStart();
    lineReplace(from, from + int(m_line->selectedText().size()), QString(), true);
    emit editedByUser();
}

QMimeData *TextBox::createMimeDataFromSelection() const
{
    showPending();
    int from = 0, to = 0;
    if (m_line) {
        if (m_line->hasSelectedText()) {
            from = m_line->selectionStart();
            to = from + int(m_line->selectedText().size());
        }
    } else {
        const QTextCursor cursor = m_plain->textCursor();
        from = cursor.selectionStart();
        to = cursor.selectionEnd();
    }
    return mimeDataFor(modelText(from, to));
}

QString TextBox::exactTextFormat()
{
    return QStringLiteral("application/x-movietools-exact-text");
}

QMimeData *TextBox::mimeDataFor(const QString &text)
{
    auto *data = new QMimeData;
    data->setText(text);
    data->setData(exactTextFormat(), text.toUtf8());
    return data;
}

QString TextBox::incomingText(const QMimeData *data)
{
    if (!data)
        return QString();
    if (data->hasFormat(exactTextFormat()))
        return QString::fromUtf8(data->data(exactTextFormat()));
    const QString plain = data->text();
    QString out;
    out.reserve(plain.size() + plain.count(u'\n'));
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const QChar c = plain.at(i);
        if (c == u'\n' && (i == 0 || plain.at(i - 1) != u'\r'))
            out.append(u'\r');
        out.append(c);
    }
    return out;
}

QString TextBox::textFromDisplay() const
{
    showPending();
    QString out;
    if (m_line) {
        for (qsizetype i = 0; i < m_shown.size(); ++i) {
            if (m_crlf.contains(i))
                out += QStringLiteral("\r\n");
            else if (m_cr.contains(i))
                out += u'\r';
            else if (m_lf.contains(i))
                out += u'\n';
            else
                out += m_shown.at(i);
        }
        return out;
    }
    for (QTextBlock block = m_plain->document()->begin(); block.isValid(); block = block.next()) {
        if (block.previous().isValid())
            out += breakBefore(block);
        appendLinesOf(block, block.position(), block.position() + block.length() - 1, out, nullptr);
    }
    return out;
}

// A one-line box's selection goes to the X11 primary selection as the model's text,
// where the line editor put its display there (a space for each break).
void TextBox::lineOfferSelection()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!m_line->hasSelectedText() || !clipboard->supportsSelection() || !clipboard->ownsSelection())
        return;
    clipboard->setMimeData(createMimeDataFromSelection(), QClipboard::Selection);
}

void TextBox::lineDrag()
{
    if (!m_line->hasSelectedText())
        return;
    const int from = m_line->selectionStart();
    const int to = from + int(m_line->selectedText().size());
    auto *drag = new QDrag(m_line);
    drag->setMimeData(createMimeDataFromSelection());
    const Qt::DropAction done = drag->exec(isReadOnly() ? Qt::CopyAction : Qt::CopyAction | Qt::MoveAction);
    // Moved elsewhere: the stretch leaves this box, unless the user changed it meanwhile.
    if (done == Qt::MoveAction && !isReadOnly() && m_line->hasSelectedText() && m_line->selectionStart() == from
        && m_line->selectionStart() + int(m_line->selectedText().size()) == to) {
        lineReplace(from, to, QString(), true);
        emit editedByUser();
    }
}

void TextBox::lineCopy(bool cut)
{
    if (!m_line->hasSelectedText())
        return;
    QGuiApplication::clipboard()->setMimeData(createMimeDataFromSelection());
    if (cut)
        lineDeleteSelection();
}

}  // namespace uikit
