#pragma once
// A multi-line text box that keeps its exact text (CR LF, lone CR and lone LF as they
// came) beside the widget, which would turn every break into a paragraph break.
// Commands and copies work on the kept text; a user's edit rebuilds it with CR LF.

#include <QPlainTextEdit>

namespace reel {

class TextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    // Adds text to the end without reading the box back: only the new part is shown.
    void appendText(const QString &text);

protected:
    // A copy or drag of the selection carries the kept text of that stretch, breaks as kept.
    QMimeData *createMimeDataFromSelection() const override;

private:
    void userEdited();
    qsizetype keptIndex(int shownPosition) const;
    static QString forDisplay(const QString &text);

    QString m_text;
    bool m_updating = false;
};

}  // namespace reel
