#include "flvpicker/memobox.h"

#include "flvpicker/listtools.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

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
    holdRepaint();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(forDisplay(added));
    m_updating = false;
}

void MemoBox::holdRepaint()
{
    if (m_repaintHeld)
        return;
    if (!m_sinceRepaint.isValid() || m_sinceRepaint.elapsed() >= kRepaintInterval) {
        // The first line after a quiet spell is shown at once.
        m_sinceRepaint.start();
        return;
    }
    m_repaintHeld = true;
    setUpdatesEnabled(false);
    QTimer::singleShot(kRepaintInterval - int(m_sinceRepaint.elapsed()), this, [this] {
        m_repaintHeld = false;
        m_sinceRepaint.start();
        setUpdatesEnabled(true);  // repaints the box with every line held back
    });
}

QStringList MemoBox::lines() const
{
    return SplitLines(m_text).lines;
}

void MemoBox::userEdited()
{
    if (m_updating)
        return;
    // The raw text, not toPlainText(): that one turns a no-break space the user pasted
    // into an ASCII space, which the space tools would then remove.
    const QString raw = document()->toRawText();
    QString text;
    text.reserve(raw.size() + raw.size() / 16);
    for (const QChar c : raw) {
        switch (c.unicode()) {
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
        case 0xFDD0:  // frame start and end marks of the document
        case 0xFDD1:
            text += QStringLiteral("\r\n");
            break;
        default:
            text += c;
        }
    }
    m_text = text;
}

}  // namespace flv
