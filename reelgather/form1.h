#pragma once
// The movie assistant's window: one tab control with a tab for each collector of
// sites() (Youku, 56 and Tudou) and the about tab. Every control carries its designer
// name as its objectName; tests and demos reach them through uikit::control().
//
// Driving it from code: a click on a "采集" runs that collection to its end and
// returns; collectionStarted/collectionFinished bracket each run, and isCollecting()
// tells whether one is under way. While a run yields, a click on its own "采集" is
// ignored and a click on another tab's runs that collector there.
//
// Each run makes its own fetch engine with the [network] settings of that moment, so a
// changed settings file counts from the next run, and a run begun at another's yield
// never waits on the engine of the run it interrupted. Painting keeps off the wire:
// a yield handles input, and what it would paint waits for the next network wait,
// where the window paints while the next request travels.

#include "reelgather/settings.h"

#include <QElapsedTimer>
#include <QList>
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

// The controls, by designer name (their objectName, which tests and the tour find
// them by), the member that holds each and its caption. A collector tab's names come
// from its row of sites(); the rows give, in tab order:
//
//   designer name               member                                caption
//   SSTab1                      m_tabControl                          the rows' tabCaption, then "关于"
//   Label1, Label4, Label9      m_collectorTabs[i].addressLabel       "地址："
//   Text1, Text4, Text7         m_collectorTabs[i].addressBox         base address + the row's startPath
//   Command1, Command2, Command3  m_collectorTabs[i].collectButton    the row's collectCaption, "采集"
//   Label2, Label5, Label8      m_collectorTabs[i].episodeLinesLabel  "单集地址："
//   Text2, Text5, Text8         m_collectorTabs[i].episodeLinesBox    episode lines (Tudou: item lines)
//   Label3, Label6              m_collectorTabs[i].realAddressesLabel "真实地址：" (none on the Tudou tab)
//   Text3, Text6                m_collectorTabs[i].realAddressesBox   video identifiers, flash addresses
//   Image1                      m_globePicture                        the globe picture
//   Label12                     m_siteNameLabel                       "Kesto电影网"
//   Label7                      m_homeLink                            the movie site's home address, a link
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
    // command is the designer name of the tab's "采集": "Command1", "Command2" or "Command3".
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

    struct CollectorTab {
        const Site *site = nullptr;
        QLabel *addressLabel = nullptr;
        QLineEdit *addressBox = nullptr;  // the play list's or album's address
        QPushButton *collectButton = nullptr;
        QLabel *episodeLinesLabel = nullptr;
        TextBox *episodeLinesBox = nullptr;
        QLabel *realAddressesLabel = nullptr;  // null where the site has one box
        TextBox *realAddressesBox = nullptr;
    };

    void collectClick(int command);
    void homeLinkMouseMove();
    void homeLinkClick();
    void tabControlMouseMove();
    void setLinkLook(const QColor &colour, Qt::CursorShape pointer);

    CollectorTab buildCollectorTab(const Site &site, QList<QWidget *> &controls);
    void buildAboutTab(QList<QWidget *> &controls);
    void showTab(int index);
    template<class Work>
    void runCollection(int command, Work &&work);
    void clickCommand(int command);
    void yieldToWindow();
    void releaseHeldPaint();

    Settings m_settings;

    QTabWidget *m_tabControl = nullptr;
    QList<CollectorTab> m_collectorTabs;  // in the order of sites()
    QLabel *m_globePicture = nullptr;
    QLabel *m_siteNameLabel = nullptr;
    QLabel *m_homeLink = nullptr;

    bool m_releaseEndsDoubleClick = false;    // a double-click counts as one click
    QList<QList<QWidget *>> m_controlsOfTab;  // each collector tab's, then the about tab's
    unsigned m_running = 0;                   // one bit per command whose run is under way
    QList<RunFetcher *> m_fetchers;           // the runs under way, innermost last
    bool m_atYield = false;                   // the innermost run is yielding to the window
    bool m_stopRequested = false;
    bool m_paintHeld = false;  // a repaint asked for at a yield waits for a network wait
    QElapsedTimer m_paintHeldFor;
};

}  // namespace reelgather
