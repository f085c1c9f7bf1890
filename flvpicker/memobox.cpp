#include "memobox.h"

#include "listtools.h"

#include <QTextCursor>

namespace flv {

MemoBox::MemoBox(QWidget *parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &MemoBox::userEdited);
}

QString MemoBox::forDisplay(const QString &text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void MemoBox::setText(const QString &text)
{
    m_text = text;
    m_updating = true;
    setPlainText(forDisplay(text));
    m_updating = false;
}

void MemoBox::clearText()
{
    setText(QString());
}

void MemoBox::appendLine(const QString &line)
{
    QString added;
    if (!m_text.isEmpty() && !m_text.endsWith(u'\n') && !m_text.endsWith(u'\r'))
        added = QStringLiteral("\r\n");
    added += line + QStringLiteral("\r\n");
    m_text += added;
    m_updating = true;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(forDisplay(added));
    m_updating = false;
}

QStringList MemoBox::lines() const
{
    return SplitLines(m_text).lines;
}

void MemoBox::userEdited()
{
    if (m_updating)
        return;
    m_text = toPlainText();
    m_text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

}  // namespace flv
