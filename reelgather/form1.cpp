#include "reelgather/form1.h"

#include "reelgather/globe.h"
#include "reelgather/markertables.h"
#include "reelgather/sites.h"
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

// Every tab in one row: a tab for each collector and the about tab.
int tabsPerRow()
{
    return int(sites().size()) + 1;
}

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
        return {(control ? control->width() : 697) / tabsPerRow(), kTabRowHeight};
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
class WindowHost final : public Host {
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

namespace {

constexpr unsigned bitOf(int command)
{
    return 1u << command;
}

// A command is its tab's place, counted as sites() counts; its name is its button's.
QString commandName(int command)
{
    return QLatin1String(sites()[command].controls.collectButton);
}

// The window opens on its about tab, the one after the collectors'.
int aboutTab()
{
    return int(sites().size());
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

    m_tabControl = new TabControl(this);
    m_tabControl->setObjectName(QStringLiteral("SSTab1"));
    m_tabControl->setGeometry(8, 8, 697, 561);
    QStringList captions;
    for (const Site &site : sites())
        captions << QString::fromUtf16(site.tabCaption);
    captions << QStringLiteral("关于");
    for (const QString &caption : std::as_const(captions)) {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("SSTab1Page%1").arg(m_tabControl->count()));
        m_tabControl->addTab(page, caption);
    }

    // The controls belong to the tab control itself, not to its pages: their places
    // count from the tab control's corner, tab row included. Switching tabs shows one
    // tab's controls and hides the others'.
    m_controlsOfTab.resize(captions.size());
    for (const Site &site : sites())
        m_collectorTabs.append(buildCollectorTab(site, m_controlsOfTab[m_collectorTabs.size()]));
    buildAboutTab(m_controlsOfTab[aboutTab()]);

    for (qsizetype i = 0; i < m_collectorTabs.size(); ++i)
        connect(m_collectorTabs[i].collectButton, &QPushButton::clicked, this, [this, i] { collectClick(int(i)); });
    connect(m_tabControl, &QTabWidget::currentChanged, this, &Form1::showTab);

    // Moves over the tab control outside the link restore the link's look: every part
    // of the tab control reports its mouse moves, the link its own.
    m_tabControl->setMouseTracking(true);
    m_tabControl->installEventFilter(this);
    for (QWidget *w : m_tabControl->findChildren<QWidget *>()) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }

    m_tabControl->setCurrentIndex(aboutTab());
    showTab(aboutTab());
}

Form1::~Form1() = default;

Form1::CollectorTab Form1::buildCollectorTab(const Site &site, QList<QWidget *> &controls)
{
    const Site::Controls &names = site.controls;
    CollectorTab t;
    t.site = &site;
    controls << (t.addressLabel = label(m_tabControl, names.addressLabel, 40, 28, 49, 17, QStringLiteral("地址：")));
    t.addressBox = place<QLineEdit>(m_tabControl, names.addressBox, 96, 28, 425, 25);
    t.addressBox->setText(m_settings.base(site.key) + QLatin1String(site.startPath));
    t.addressBox->setCursorPosition(0);
    controls << t.addressBox;
    t.collectButton = place<QPushButton>(m_tabControl, names.collectButton, 536, 28, 65, 25);
    t.collectButton->setText(QString::fromUtf16(site.collectCaption));
    controls << t.collectButton;
    controls << (t.episodeLinesLabel
                 = label(m_tabControl, names.episodeLinesLabel, 24, 68, 65, 17, QStringLiteral("单集地址：")));
    if (names.realAddressesBox) {
        controls << (t.episodeLinesBox = resultBox(m_tabControl, names.episodeLinesBox, 96, 68, 577, 161));
        controls << (t.realAddressesLabel
                     = label(m_tabControl, names.realAddressesLabel, 24, 260, 65, 17, QStringLiteral("真实地址：")));
        controls << (t.realAddressesBox = resultBox(m_tabControl, names.realAddressesBox, 96, 252, 577, 265));
    } else {
        controls << (t.episodeLinesBox = resultBox(m_tabControl, names.episodeLinesBox, 96, 68, 577, 449));
    }
    return t;
}

void Form1::buildAboutTab(QList<QWidget *> &controls)
{
    m_globePicture = place<QLabel>(m_tabControl, "Image1", 312, 152, 128, 128);
    m_globePicture->setPixmap(drawGlobePicture());
    controls << m_globePicture;
    controls << (m_siteNameLabel = label(m_tabControl, "Label12", 264, 360, 65, 17, QStringLiteral("Kesto电影网")));

    m_homeLink = label(m_tabControl, "Label7", 336, 360, 145, 17, m_settings.home);
    m_homeLink->setAlignment(Qt::AlignCenter);
    m_homeLink->setFont(songti(true));
    QPalette palette = m_homeLink->palette();
    palette.setColor(QPalette::WindowText, kLinkBlue);
    m_homeLink->setPalette(palette);
    controls << m_homeLink;
}

void Form1::showTab(int index)
{
    for (qsizetype i = 0; i < m_controlsOfTab.size(); ++i) {
        for (QWidget *w : std::as_const(m_controlsOfTab[i]))
            w->setVisible(i == index);
    }
}

template<class Work>
void Form1::runCollection(int command, Work &&work)
{
    // A second run of the same command would empty and mix the boxes of the first:
    // its click is ignored. Another command has boxes of its own and runs inside the
    // yield that took its click; a closing window starts none.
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
    collectClick(command);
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

void Form1::collectClick(int command)
{
    runCollection(command, [this, command](webreq::Fetcher &fetcher) {
        const CollectorTab tab = m_collectorTabs.at(command);
        const Site &site = *tab.site;
        if (site.linesAsTheyCome) {
            tab.episodeLinesBox->setText(QString());
            if (tab.realAddressesBox)
                tab.realAddressesBox->setText(QString());
            WindowHost host(this, tab.episodeLinesBox, tab.realAddressesBox);
            site.collect(fetcher, tab.addressBox->text(), m_settings, host);
        } else {
            // Its lines come in the result, and fill the box at once.
            const QString address = tab.addressBox->text();
            tab.episodeLinesBox->setText(QString());
            WindowHost host(this, nullptr, nullptr);
            tab.episodeLinesBox->setText(site.collect(fetcher, address, m_settings, host).episodeLines);
        }
    });
}

void Form1::homeLinkMouseMove()
{
    setLinkLook(kLinkRed, Qt::CrossCursor);
}

void Form1::tabControlMouseMove()
{
    setLinkLook(kLinkBlue, Qt::ArrowCursor);
}

void Form1::setLinkLook(const QColor &colour, Qt::CursorShape pointer)
{
    // Every move over the tab control comes here: change only what differs.
    if (m_homeLink->palette().color(QPalette::WindowText) != colour) {
        QPalette palette = m_homeLink->palette();
        palette.setColor(QPalette::WindowText, colour);
        m_homeLink->setPalette(palette);
    }
    if (pointer == Qt::ArrowCursor)
        unsetCursor();
    else if (cursor().shape() != pointer)
        setCursor(pointer);
}

void Form1::homeLinkClick()
{
    uikit::shellOpen(m_homeLink->text() + QStringLiteral("/"));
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
    if (watched == m_homeLink) {
        if (event->type() == QEvent::MouseMove) {
            homeLinkMouseMove();
            return true;  // the link's own move, not one of the tab control under it
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            m_releaseEndsDoubleClick = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const bool second = std::exchange(m_releaseEndsDoubleClick, false);
            if (!second && mouse->button() == Qt::LeftButton
                && m_homeLink->rect().contains(mouse->position().toPoint()))
                homeLinkClick();
        }
    } else if (event->type() == QEvent::MouseMove) {
        tabControlMouseMove();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace reelgather
