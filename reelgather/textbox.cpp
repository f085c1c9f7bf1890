#include "reelgather/textbox.h"

#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>

namespace reel {

TextBox::TextBox(QWidget *parent) : QPlainTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &TextBox::userEdited);
}

QString TextBox::forDisplay(const QString &text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void TextBox::setText(const QString &text)
{
    m_text = text;
    m_updating = true;
    setPlainText(forDisplay(text));
    m_updating = false;
}

void TextBox::appendText(const QString &text)
{
    if (text.isEmpty())
        return;
    // A CR at the end of the kept text and an LF at the start of the new part make one
    // CR LF: the break is on screen already.
    QString shown = forDisplay(text);
    if (m_text.endsWith(QLatin1Char('\r')) && text.startsWith(QLatin1Char('\n')))
        shown.remove(0, 1);
    m_text += text;

    m_updating = true;
    QScrollBar *bar = verticalScrollBar();
    const bool atBottom = bar->value() == bar->maximum();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(shown);
    if (atBottom)
        bar->setValue(bar->maximum());
    m_updating = false;
}

// The shown text has one "\n" where the kept text has CR LF, a lone CR or a lone LF, and
// the same characters elsewhere: walk the kept text to the shown position.
qsizetype TextBox::keptIndex(int shownPosition) const
{
    qsizetype kept = 0;
    for (int shown = 0; shown < shownPosition && kept < m_text.size(); ++shown) {
        if (m_text.at(kept) == u'\r' && kept + 1 < m_text.size() && m_text.at(kept + 1) == u'\n')
            kept += 2;
        else
            kept += 1;
    }
    return kept;
}

QMimeData *TextBox::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    const qsizetype from = keptIndex(cursor.selectionStart());
    const qsizetype to = keptIndex(cursor.selectionEnd());
    auto *data = new QMimeData;
    data->setText(m_text.mid(from, to - from));
    return data;
}

void TextBox::userEdited()
{
    if (m_updating)
        return;
    m_text = toPlainText();
    m_text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

}  // namespace reel
