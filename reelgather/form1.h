#pragma once
// The movie assistant's window: one tab control with the Youku, 56 and Tudou
// collectors and the about tab. Every control carries its designer name as its
// objectName; tests and demos reach them through uikit::control().
//
// Driving it from code: a click on a "采集" runs that collection to its end and
// returns; collectionStarted/collectionFinished bracket each run, and isCollecting()
// tells whether one is under way. While a run yields, a click on its own "采集" is
// ignored and a click on another tab's runs that collector there, as the old tool did.
//
// Each run makes its own fetch engine with the [network] settings of that moment, so a
// changed settings file counts from the next run, and a run begun at another's yield
// never waits on the engine of the run it interrupted. Painting keeps off the wire:
// a yield handles input, and what it would paint waits for the next network wait,
// where the window paints while the next request travels.

#include "reelgather/settings.h"

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace uikit {
class TextBox;
}

namespace reelgather {

using uikit::TextBox;
class RunFetcher;

class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    bool isCollecting() const { return m_running != 0; }
    // True once the window was closed during a collection, which then stops at its
    // next step (and so does every run it yielded to).
    bool stopRequested() const { return m_stopRequested; }
    // True while a collection yields to the window (handles its input).
    bool isYielding() const { return m_atYield; }

signals:
    // command is "Command1", "Command2" or "Command3".
    void collectionStarted(const QString &command);
    // After each yield of a collection, once the window has handled its pending input.
    void collectionYielded();
    void collectionFinished(const QString &command);

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class WindowHost;

    void Command1Click();
    void Command2Click();
    void Command3Click();
    void Label7MouseMove();
    void Label7Click();
    void SSTab1MouseMove();
    void setLinkLook(const QColor &colour, Qt::CursorShape pointer);

    struct CollectorTab;
    void buildCollectorTab(int index, const QString &address, const CollectorTab &tab);
    void buildAboutTab();
    void showTab(int index);
    template<class Work>
    void runCollection(int command, Work &&work);
    void clickCommand(int command);
    void yieldToWindow();
    void releaseHeldPaint();

    Settings m_settings;

    QTabWidget *SSTab1 = nullptr;  // tabs "优酷", "56专辑", "豆单助手", "关于"
    // Tab "优酷"
    QLabel *Label1 = nullptr;         // "地址："
    QLineEdit *Text1 = nullptr;       // the play list's address
    QPushButton *Command1 = nullptr;  // "采集"
    QLabel *Label2 = nullptr;         // "单集地址："
    TextBox *Text2 = nullptr;         // episode lines
    QLabel *Label3 = nullptr;         // "真实地址："
    TextBox *Text3 = nullptr;         // video identifiers
    // Tab "56专辑"
    QLabel *Label4 = nullptr;         // "地址："
    QLineEdit *Text4 = nullptr;       // the album's address
    QPushButton *Command2 = nullptr;  // "采集"
    QLabel *Label5 = nullptr;         // "单集地址："
    TextBox *Text5 = nullptr;         // episode lines
    QLabel *Label6 = nullptr;         // "真实地址："
    TextBox *Text6 = nullptr;         // flash addresses
    // Tab "豆单助手"
    QLabel *Label9 = nullptr;         // "地址："
    QLineEdit *Text7 = nullptr;       // the play list's address
    QPushButton *Command3 = nullptr;  // "采集"
    QLabel *Label8 = nullptr;         // "单集地址："
    TextBox *Text8 = nullptr;         // item lines
    // Tab "关于"
    QLabel *Image1 = nullptr;   // the globe picture
    QLabel *Label12 = nullptr;  // "Kesto电影网"
    QLabel *Label7 = nullptr;   // the movie site's home address, a link

    bool m_releaseEndsDoubleClick = false;  // a double-click is one click, as on the old toolkit
    QList<QWidget *> m_tabControls[4];
    unsigned m_running = 0;          // one bit per command whose run is under way
    QList<RunFetcher *> m_fetchers;  // the runs under way, innermost last
    bool m_atYield = false;          // the innermost run is yielding to the window
    bool m_stopRequested = false;
    bool m_paintHeld = false;  // a repaint asked for at a yield waits for a network wait
    QElapsedTimer m_paintHeldFor;
};

}  // namespace reelgather
