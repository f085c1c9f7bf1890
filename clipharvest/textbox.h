#pragma once
// One class for the window's text boxes, one-line and multi-line alike.
//
// Qt's text widgets turn every kind of line break into a paragraph break, so the
// box's exact text (CR LF, lone CR and lone LF kept apart) lives in a model beside
// the widget. Commands and the clipboard see the model; the widget only shows it.
// When the user edits the box, the model is rebuilt from the display with CR LF
// between the lines.

#include <QString>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace clipharvest {

class TextBox : public QWidget {
    Q_OBJECT
public:
    enum Kind { OneLine, MultiLine };

    explicit TextBox(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }

    QString text() const;
    void setText(const QString &text);
    // Adds to the end of the box; the display is extended rather than rebuilt
    // wherever that gives the same picture, so long lists stay linear.
    void appendText(const QString &text);
    void prependText(const QString &text);

    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    // Text colour and background colour of the editing area.
    void setColors(const QColor &text, const QColor &background);

    // The widget that shows the text (a QLineEdit or a QPlainTextEdit).
    QWidget *editor() const;
    QLineEdit *lineEdit() const { return m_line; }
    QPlainTextEdit *plainTextEdit() const { return m_plain; }

    // What a one-line box shows for a text: its line breaks as single spaces.
    static QString oneLineDisplay(const QString &text);

signals:
    // Only for edits made by the user, not for text set by a command.
    void editedByUser();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void onUserEdit();
    void refreshModel() const;

    Kind m_kind;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_plain = nullptr;
    mutable QString m_model;
    mutable bool m_stale = false;  // the user edited; the model is rebuilt on demand
    bool m_settingText = false;
};

}  // namespace clipharvest
