#pragma once
// The movie assistant's window: one tab control with the Youku, 56 and Tudou
// collectors and the about tab. Every control carries its designer name as its
// objectName; a demo or a test finds them with findChild.
//
// Driving it from code: Command1/2/3->click() runs the collection to its end and
// returns; collectionStarted/collectionFinished bracket the run either way, and
// isCollecting() tells whether one is under way (a click then starts nothing).

#include "settings.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace reel {

class TextBox;

class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    bool isCollecting() const { return m_collecting; }
    // True once the window was closed during the current collection, which then stops
    // at its next step.
    bool stopRequested() const { return m_stopRequested; }

signals:
    // command is "Command1", "Command2" or "Command3".
    void collectionStarted(const QString &command);
    // After each yield of a collection, once the window has handled its pending input.
    void collectionYielded();
    void collectionFinished(const QString &command);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Command1Click();
    void Command2Click();
    void Command3Click();
    void Label7MouseMove();
    void Label7Click();
    void SSTab1MouseMove();
    void setLinkLook(const QColor &colour, Qt::CursorShape pointer);

    void buildCollectorTab(int index, const QString &address, const char *label, const char *text,
                           const char *command, const char *episodeLabel, const char *episodes,
                           const char *realLabel, const char *real);
    void buildAboutTab();
    void showTab(int index);
    template <class Work> void runCollection(const QString &command, Work &&work);

    Settings m_settings;
    QTabWidget *m_tab = nullptr;
    QLabel *m_link = nullptr;
    bool m_releaseEndsDoubleClick = false;  // a double-click is one click, as on the old toolkit
    QList<QWidget *> m_tabControls[4];
    bool m_collecting = false;
    bool m_stopRequested = false;
};

}  // namespace reel
