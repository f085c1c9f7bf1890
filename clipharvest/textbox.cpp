/*
 * Shows a text in a Qt editor while keeping its exact line breaks in a separate model. Commands
 * change the model first and then the display, either through render() or by a matching insertion.
 * User edits go the other way: they only mark the model stale, and refreshModel() rebuilds it when
 * the text is next needed. Code that reads or extends m_model must therefore call refreshModel()
 * first.
 */
#include "clipharvest/textbox.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace clipharvest {

namespace {

// The display of a multi-line box: every CR LF, lone CR and lone LF becomes one
// line break of the editor.
QString multiLineDisplay(const QString &text)
{
    QString out;
    // The result is never longer than the text, so one allocation is enough. "a", CR LF, "b", CR,
    // "c" becomes three lines: the CR writes the break and a LF right behind it is skipped.
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            out.append(u'\n');
            if (i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
        } else {
            out.append(c);
        }
    }
    return out;
}

}  // namespace

QString TextBox::oneLineDisplay(const QString &text)
{
    // Joining CR LF into one break first makes it a single space instead of two.
    QString out = multiLineDisplay(text);
    out.replace(u'\n', u' ');
    return out;
}

TextBox::TextBox(Kind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    if (kind == OneLine) {
        m_line = new QLineEdit(this);
        // textEdited is not emitted by setText, so the one-line box needs no m_settingText guard.
        connect(m_line, &QLineEdit::textEdited, this, &TextBox::onUserEdit);
    } else {
        m_plain = new QPlainTextEdit(this);
        m_plain->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_plain->setWordWrapMode(QTextOption::NoWrap);
        m_plain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_plain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // contentsChange reports changes by code as well, hence the flag that tells them from the
        // user's.
        connect(m_plain->document(), &QTextDocument::contentsChange, this,
                [this](int, int, int) {
                    if (!m_settingText)
                        onUserEdit();
                });
    }
    setFocusProxy(editor());
}

QWidget *TextBox::editor() const
{
    return m_line ? static_cast<QWidget *>(m_line) : static_cast<QWidget *>(m_plain);
}

void TextBox::resizeEvent(QResizeEvent *event)
{
    editor()->setGeometry(0, 0, event->size().width(), event->size().height());
    QWidget::resizeEvent(event);
}

void TextBox::onUserEdit()
{
    m_stale = true;
    emit editedByUser();
}

void TextBox::refreshModel() const
{
    if (!m_stale)
        return;
    if (m_line) {
        m_model = m_line->text();
    } else {
        m_model = m_plain->toPlainText();
        // toPlainText separates lines by LF alone. After a user edit all breaks become CR LF,
        // including those that were a lone CR or LF before.
        m_model.replace(u'\n', QStringLiteral("\r\n"));
    }
    m_stale = false;
}

QString TextBox::text() const
{
    refreshModel();
    return m_model;
}

void TextBox::render()
{
    m_settingText = true;
    if (m_line)
        m_line->setText(oneLineDisplay(m_model));
    else
        m_plain->setPlainText(multiLineDisplay(m_model));
    m_settingText = false;
}

void TextBox::setText(const QString &text)
{
    m_model = text;
    // Drops a pending user edit; otherwise the next refreshModel() would replace the new text with
    // one read back from the display.
    m_stale = false;
    render();
}

void TextBox::appendText(const QString &text)
{
    if (text.isEmpty())
        return;
    // Takes in pending user edits before the model grows, or they would be lost.
    refreshModel();
    const bool wasEmpty = m_model.isEmpty();
    // A CR at the end followed by a LF at the start would join into one break.
    const bool joinsBreak = m_model.endsWith(u'\r') && text.startsWith(u'\n');
    m_model.append(text);  // in place: no copy of the whole text per line
    if (m_line || wasEmpty || joinsBreak) {
        render();
        return;
    }
    // The insertion triggers contentsChange, which must not count as a user edit and mark the
    // exact model stale.
    m_settingText = true;
    QTextCursor cursor(m_plain->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(multiLineDisplay(text));
    m_settingText = false;
}

void TextBox::prependText(const QString &text)
{
    if (text.isEmpty())
        return;
    refreshModel();
    const bool wasEmpty = m_model.isEmpty();
    // The mirror of the case in appendText: a CR ending the new text and a LF opening the old one
    // show as one break, not two.
    const bool joinsBreak = text.endsWith(u'\r') && m_model.startsWith(u'\n');
    m_model.prepend(text);
    if (m_line || wasEmpty || joinsBreak) {
        render();
        return;
    }
    m_settingText = true;
    QTextCursor cursor(m_plain->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText(multiLineDisplay(text));
    m_settingText = false;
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
    QWidget *w = editor();
    // Starting from the present palette keeps the colours of all other roles.
    QPalette p = w->palette();
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Base, background);
    w->setPalette(p);
}

}  // namespace clipharvest
