#pragma once
// A multi-line text box that keeps its exact text (CR LF, lone CR and lone LF as
// they came) beside the widget. The widget would turn every break into a paragraph
// break; the tools, the copy button and the analyzers all work on the kept text.
// When the user edits the box, the kept text is rebuilt with CR LF breaks.

#include <QPlainTextEdit>
#include <QStringList>

namespace flv {

class MemoBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MemoBox(QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    void clearText();
    // Adds one line as the toolkit's line list did: the line and CR LF, after a break
    // first when the text does not end with one.
    void appendLine(const QString &line);
    QStringList lines() const;

private:
    void userEdited();
    static QString forDisplay(const QString &text);

    QString m_text;
    bool m_updating = false;
};

}  // namespace flv
