#pragma once
// A multi-line text box that keeps its exact text (CR LF, lone CR and lone LF as
// they came) beside the widget. The widget would turn every break into a paragraph
// break; the tools, the copy button and the analyzers all work on the kept text.
// When the user edits the box, the kept text is rebuilt with CR LF breaks.

#include <QElapsedTimer>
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
    // first when the text does not end with one. The text has the line at once; the
    // box shows it with the next repaint, at most kRepaintInterval later (see below).
    void appendLine(const QString &line);

    // A run appends lines faster than a box can be painted: painting the box after
    // every line made the painting, not the fetching, the cost of a run. Lines that
    // come within this interval of the last repaint are shown together.
    static constexpr int kRepaintInterval = 40;  // milliseconds
    QStringList lines() const;

private:
    void userEdited();
    static QString forDisplay(const QString &text);

    void holdRepaint();

    QString m_text;
    bool m_updating = false;
    bool m_repaintHeld = false;
    QElapsedTimer m_sinceRepaint;
};

}  // namespace flv
