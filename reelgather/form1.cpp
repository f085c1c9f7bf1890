#include "reelgather/form1.h"

#include "reelgather/collectors.h"
#include "reelgather/globe.h"
#include "reelgather/markertables.h"
#include "settingsfile/markers.h"
#include "settingsfile/network.h"
#include "uikit/inputhold.h"
#include "uikit/messagebox.h"
#include "uikit/textbox.h"
#include "webreq/engine.h"

#include <utility>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace reelgather {

namespace {

const QColor kLinkBlue(0, 0, 255);
const QColor kLinkRed(255, 0, 0);

constexpr int kStartTab = 3;
constexpr int kTabsPerRow = 4;
// The row of tabs stays lower than the first controls (y = 28), which are placed
// from the tab control's own top-left corner like everything else on a tab.
constexpr int kTabRowHeight = 23;

QFont songti(bool underline = false)
{
    QFont f;
    // 宋体 where it exists; otherwise an installed CJK face.
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                   QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC")});
    f.setPointSize(9);
    f.setUnderline(underline);
    return f;
}

// One row of equally wide tabs, as the tab control divides its width.
class TabRow : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int) const override
    {
        const QWidget *control = parentWidget();
        return {(control ? control->width() : 697) / kTabsPerRow, kTabRowHeight};
    }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
};

class TabControl : public QTabWidget {
public:
    explicit TabControl(QWidget *parent) : QTabWidget(parent)
    {
        setTabBar(new TabRow(this));
        setUsesScrollButtons(false);
        setElideMode(Qt::ElideNone);
    }
};

}  // namespace

// The window as a collector sees it. The host lives on the stack of the click handler
// and holds the window and boxes by guarded pointers, so a run can never write into a
// closed or destroyed window.
class WindowHost final : public CollectorHost {
public:
    WindowHost(Form1 *window, TextBox *episodes, TextBox *real) : m_window(window), m_episodes(episodes), m_real(real)
    {
    }

    void appendEpisodeLine(const QString &line) override
    {
        if (!stopRequested() && m_episodes)
            m_episodes->appendText(line);
    }
    void appendRealAddress(const QString &text) override
    {
        if (!stopRequested() && m_real)
            m_real->appendText(text);
    }
    void yield() override
    {
        if (m_window)
            m_window->yieldToWindow();
    }
    bool stopRequested() const override { return !m_window || m_window->stopRequested(); }

private:
    QPointer<Form1> m_window;
    QPointer<TextBox> m_episodes;
    QPointer<TextBox> m_real;
};

// The fetcher of one run: its own engine, with the [network] settings of the moment it
// began. A run begun at this run's yield has an engine of its own, and while it goes
// nobody drives this one: a page sent ahead would sit on the wire and could run out of
// its time before this run asks for it. So the requests still under way are taken off
// the wire for the other run's length, the replies already in are kept, and what is
// left of the look-ahead is announced again when this run resumes.
class RunFetcher final : public webreq::Fetcher {
public:
    RunFetcher() : m_engine(webreq::Engine::tabbed(settingsfile::readNetworkSettings(QStringLiteral("reelgather")))) {}

    webreq::Reply get(const QString &address) override
    {
        const qsizetype at = m_announced.indexOf(address, m_next);
        if (at >= 0)
            m_next = at + 1;
        return m_engine.get(address);
    }
    void expect(const QStringList &addresses) override
    {
        m_announced = addresses;
        m_next = 0;
        m_engine.expect(addresses);
    }
    void suspend() { m_engine.suspend(); }
    void resume()
    {
        if (m_next < m_announced.size())
            m_engine.expect(m_announced.mid(m_next));
    }

private:
    webreq::Engine m_engine;
    QStringList m_announced;
    qsizetype m_next = 0;  // the first announced address not yet asked for
};

namespace {

template<class W>
W *place(QWidget *parent, const char *name, int x, int y, int w, int h)
{
    auto *widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

// A result box: multi-line, a vertical scroll bar always, lines wrapped at the box's
// width, and the view kept at the end while a run appends to a box scrolled there.
TextBox *resultBox(QWidget *parent, const char *name, int x, int y, int w, int h)
{
    auto *box = place<TextBox>(parent, name, x, y, w, h);
    box->setLineWrap(true);
    box->setScrollBarPolicies(Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOn);
    box->setTabChangesFocus(true);
    box->setFollowsEnd(true);
    return box;
}

QLabel *label(QWidget *parent, const char *name, int x, int y, int w, int h, const QString &caption)
{
    auto *l = place<QLabel>(parent, name, x, y, w, h);
    l->setText(caption);
    return l;
}

}  // namespace

// The designer names of one collector tab's controls, and the members they fill.
struct Form1::CollectorTab {
    const char *addressLabel, *address, *command, *episodeLabel, *episodes, *realLabel, *real;
    QLabel *&addressLabelBox;
    QLineEdit *&addressBox;
    QPushButton *&commandButton;
    QLabel *&episodeLabelBox;
    TextBox *&episodeBox;
    QLabel **realLabelBox;  // null on the Tudou tab, which has one result box
    TextBox **realBox;
};

namespace {

constexpr unsigned bitOf(int command)
{
    return 1u << command;
}

QString commandName(int command)
{
    return QStringLiteral("Command%1").arg(command);
}

}  // namespace

Form1::Form1(QWidget *parent) : QWidget(parent), m_settings(Settings::load())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tarvo电影助手 Ver1.5"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(714, 583);
    setFont(songti());

    SSTab1 = new TabControl(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setGeometry(8, 8, 697, 561);
    for (const QString &caption :
         {QStringLiteral("优酷"), QStringLiteral("56专辑"), QStringLiteral("豆单助手"), QStringLiteral("关于")}) {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("SSTab1Page%1").arg(SSTab1->count()));
        SSTab1->addTab(page, caption);
    }

    // The controls belong to the tab control itself, not to its pages: their places
    // count from the tab control's corner, tab row included. Switching tabs shows one
    // tab's controls and hides the others'.
    buildCollectorTab(0, m_settings.youku + QStringLiteral("playlist_show/id_750026.html"),
                      {"Label1", "Text1", "Command1", "Label2", "Text2", "Label3", "Text3", Label1, Text1, Command1,
                       Label2, Text2, &Label3, &Text3});
    buildCollectorTab(1, m_settings.site56 + QStringLiteral("w48/album-aid-3319826.html"),
                      {"Label4", "Text4", "Command2", "Label5", "Text5", "Label6", "Text6", Label4, Text4, Command2,
                       Label5, Text5, &Label6, &Text6});
    buildCollectorTab(2, m_settings.tudou + QStringLiteral("playlist/id/2236535/"),
                      {"Label9", "Text7", "Command3", "Label8", "Text8", nullptr, nullptr, Label9, Text7, Command3,
                       Label8, Text8, nullptr, nullptr});
    buildAboutTab();

    connect(Command1, &QPushButton::clicked, this, &Form1::Command1Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2Click);
    connect(Command3, &QPushButton::clicked, this, &Form1::Command3Click);
    connect(SSTab1, &QTabWidget::currentChanged, this, &Form1::showTab);

    // Moves over the tab control outside the link restore the link's look: every part
    // of the tab control reports its mouse moves, the link its own.
    SSTab1->setMouseTracking(true);
    SSTab1->installEventFilter(this);
    for (QWidget *w : SSTab1->findChildren<QWidget *>()) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }

    SSTab1->setCurrentIndex(kStartTab);
    showTab(kStartTab);
}

Form1::~Form1() = default;

void Form1::buildCollectorTab(int index, const QString &address, const CollectorTab &t)
{
    QList<QWidget *> &controls = m_tabControls[index];
    controls << (t.addressLabelBox = label(SSTab1, t.addressLabel, 40, 28, 49, 17, QStringLiteral("地址：")));
    t.addressBox = place<QLineEdit>(SSTab1, t.address, 96, 28, 425, 25);
    t.addressBox->setText(address);
    t.addressBox->setCursorPosition(0);
    controls << t.addressBox;
    t.commandButton = place<QPushButton>(SSTab1, t.command, 536, 28, 65, 25);
    t.commandButton->setText(QStringLiteral("采集"));
    controls << t.commandButton;
    controls << (t.episodeLabelBox = label(SSTab1, t.episodeLabel, 24, 68, 65, 17, QStringLiteral("单集地址：")));
    if (t.real) {
        controls << (t.episodeBox = resultBox(SSTab1, t.episodes, 96, 68, 577, 161));
        controls << (*t.realLabelBox = label(SSTab1, t.realLabel, 24, 260, 65, 17, QStringLiteral("真实地址：")));
        controls << (*t.realBox = resultBox(SSTab1, t.real, 96, 252, 577, 265));
    } else {
        controls << (t.episodeBox = resultBox(SSTab1, t.episodes, 96, 68, 577, 449));
    }
}

void Form1::buildAboutTab()
{
    QList<QWidget *> &controls = m_tabControls[3];
    Image1 = place<QLabel>(SSTab1, "Image1", 312, 152, 128, 128);
    Image1->setPixmap(drawGlobePicture());
    controls << Image1;
    controls << (Label12 = label(SSTab1, "Label12", 264, 360, 65, 17, QStringLiteral("Kesto电影网")));

    Label7 = label(SSTab1, "Label7", 336, 360, 145, 17, m_settings.home);
    Label7->setAlignment(Qt::AlignCenter);
    Label7->setFont(songti(true));
    QPalette palette = Label7->palette();
    palette.setColor(QPalette::WindowText, kLinkBlue);
    Label7->setPalette(palette);
    controls << Label7;
}

void Form1::showTab(int index)
{
    for (int i = 0; i < 4; ++i) {
        for (QWidget *w : m_tabControls[i])
            w->setVisible(i == index);
    }
}

template<class Work>
void Form1::runCollection(int command, Work &&work)
{
    // A second run of the same command would empty and mix the boxes of the first:
    // its click is ignored. Another command has boxes of its own and runs inside the
    // yield that took its click, as the old tool's did; a closing window starts none.
    if ((m_running & bitOf(command)) || (m_running && m_stopRequested))
        return;
    if (m_running && !m_atYield) {
        // Reached while a fetch waits: no user input is handled there, but a queued
        // click is. It waits, like the user's, for the next yield (or the run's end),
        // so that no run ever begins inside another run's fetch.
        QMetaObject::invokeMethod(
            this, [this, command] { clickCommand(command); }, Qt::QueuedConnection);
        return;
    }
    const bool outermost = m_running == 0;
    if (outermost)
        m_stopRequested = false;
    // A mistake in the marker tables of the settings file is told here, once: a
    // program started from the desktop shows no standard error.
    if (const QString told = settingsfile::markerProblemsMessage(
            settingsfile::untoldMarkerProblems(QStringLiteral("reelgather"), markerSets()));
        !told.isEmpty())
        uikit::showMessage(this, told);
    m_running |= bitOf(command);
    const bool yieldingBefore = std::exchange(m_atYield, false);
    QPointer<Form1> self(this);
    emit collectionStarted(commandName(command));
    {
        RunFetcher fetcher;
        RunFetcher *const interrupted = m_fetchers.isEmpty() ? nullptr : m_fetchers.last();
        if (interrupted)
            interrupted->suspend();
        m_fetchers.append(&fetcher);
        // A fetch blocks the collection until the page is in. While the network keeps
        // it waiting the window paints (what the yields held back too) and takes its
        // close box (no other input, as between yields of the old program); a close
        // abandons every fetch in flight, so the run sees the stop at its next step
        // instead of after a time-out. The hook ends with the run.
        const webreq::ScopedWaitHook waitHook([self] {
            if (!self)
                return false;
            self->releaseHeldPaint();
            uikit::processEventsHoldingInput();
            return self && !self->m_stopRequested;
        });
        work(static_cast<webreq::Fetcher &>(fetcher));
        if (!self)
            return;
        m_fetchers.removeLast();
        if (interrupted && !m_stopRequested)
            interrupted->resume();
    }
    releaseHeldPaint();
    m_atYield = yieldingBefore;
    m_running &= ~bitOf(command);
    emit collectionFinished(commandName(command));
    if (self && !m_stopRequested)
        uikit::releaseHeldInput();  // what the user did while the fetches waited
}

void Form1::clickCommand(int command)
{
    switch (command) {
    case 1:
        Command1Click();
        break;
    case 2:
        Command2Click();
        break;
    case 3:
        Command3Click();
        break;
    }
}

void Form1::yieldToWindow()
{
    QPointer<Form1> self(this);
    // Replies that came in ahead leave no network wait for a while: a repaint held back
    // that long goes out at this yield, so the boxes still grow while the run goes on.
    if (m_paintHeld && m_paintHeldFor.elapsed() >= webreq::waitHookInterval.count()) {
        releaseHeldPaint();
        QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest);
        if (!self)
            return;
    }
    m_atYield = true;
    // The input that came while the fetches waited goes first, then what is new.
    uikit::releaseHeldInput();
    if (!self)
        return;
    QCoreApplication::processEvents();
    if (!self)
        return;
    m_atYield = false;
    emit collectionYielded();
}

void Form1::releaseHeldPaint()
{
    if (!std::exchange(m_paintHeld, false))
        return;
    // The request the yield held back was the window's one pending repaint: the
    // window asks for no other until this one is handled.
    QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

bool Form1::event(QEvent *event)
{
    if (event->type() == QEvent::UpdateRequest && m_atYield) {
        if (!std::exchange(m_paintHeld, true))
            m_paintHeldFor.start();
        return true;
    }
    return QWidget::event(event);
}

void Form1::Command1Click()
{
    runCollection(1, [this](webreq::Fetcher &fetcher) {
        Text2->setText(QString());
        Text3->setText(QString());
        WindowHost host(this, Text2, Text3);
        collectYouku(Text1->text(), fetcher, host);
    });
}

void Form1::Command2Click()
{
    runCollection(2, [this](webreq::Fetcher &fetcher) {
        Text5->setText(QString());
        Text6->setText(QString());
        WindowHost host(this, Text5, Text6);
        collect56(Text4->text(), m_settings.site56, fetcher, host);
    });
}

void Form1::Command3Click()
{
    runCollection(3, [this](webreq::Fetcher &fetcher) {
        const QString address = Text7->text();
        Text8->setText(QString());
        Text8->setText(collectTudou(address, fetcher).itemLines);
    });
}

void Form1::Label7MouseMove()
{
    setLinkLook(kLinkRed, Qt::CrossCursor);
}

void Form1::SSTab1MouseMove()
{
    setLinkLook(kLinkBlue, Qt::ArrowCursor);
}

void Form1::setLinkLook(const QColor &colour, Qt::CursorShape pointer)
{
    // Every move over the tab control comes here: change only what differs.
    if (Label7->palette().color(QPalette::WindowText) != colour) {
        QPalette palette = Label7->palette();
        palette.setColor(QPalette::WindowText, colour);
        Label7->setPalette(palette);
    }
    if (pointer == Qt::ArrowCursor)
        unsetCursor();
    else if (cursor().shape() != pointer)
        setCursor(pointer);
}

void Form1::Label7Click()
{
    uikit::shellOpen(Label7->text() + QStringLiteral("/"));
}

void Form1::closeEvent(QCloseEvent *event)
{
    // A collection under way sees this at its next step and ends; the program then
    // leaves its event loop as usual.
    if (isCollecting())
        m_stopRequested = true;
    event->accept();
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label7) {
        if (event->type() == QEvent::MouseMove) {
            Label7MouseMove();
            return true;  // the link's own move, not one of the tab control under it
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            m_releaseEndsDoubleClick = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const bool second = std::exchange(m_releaseEndsDoubleClick, false);
            if (!second && mouse->button() == Qt::LeftButton && Label7->rect().contains(mouse->position().toPoint()))
                Label7Click();
        }
    } else if (event->type() == QEvent::MouseMove) {
        SSTab1MouseMove();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace reelgather
