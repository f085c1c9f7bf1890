#include "form1.h"

#include <utility>

#include "collectors.h"
#include "globe.h"
#include "shellopen.h"
#include "textbox.h"
#include "webreq.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace reel {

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

// The window as a collector sees it. The host lives on the stack of the click handler
// and holds the window and boxes by guarded pointers, so a run can never write into a
// closed or destroyed window.
class WindowHost final : public CollectorHost {
public:
    WindowHost(Form1 *window, TextBox *episodes, TextBox *real)
        : m_window(window), m_episodes(episodes), m_real(real)
    {
    }

    void appendEpisode(const QString &text) override
    {
        if (!stopRequested() && m_episodes)
            m_episodes->appendText(text);
    }
    void appendReal(const QString &text) override
    {
        if (!stopRequested() && m_real)
            m_real->appendText(text);
    }
    void yield() override
    {
        QCoreApplication::processEvents();
        if (m_window)
            emit m_window->collectionYielded();
    }
    bool stopRequested() const override { return !m_window || m_window->stopRequested(); }

private:
    QPointer<Form1> m_window;
    QPointer<TextBox> m_episodes;
    QPointer<TextBox> m_real;
};

template <class W> W *place(QWidget *parent, const char *name, int x, int y, int w, int h)
{
    auto *widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

QLabel *label(QWidget *parent, const char *name, int x, int y, int w, int h, const QString &caption)
{
    auto *l = place<QLabel>(parent, name, x, y, w, h);
    l->setText(caption);
    return l;
}

}  // namespace

Form1::Form1(QWidget *parent) : QWidget(parent), m_settings(Settings::load())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tarvo电影助手 Ver1.5"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                   | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(714, 583);
    setFont(songti());
    // A fetch blocks the collection until the page is in. While the network keeps it
    // waiting the window still paints and takes its close box (no other input, as
    // between yields of the old program); a close abandons the fetch, so the run sees
    // the stop at its next step instead of after a time-out.
    webreq::setWaitHook([self = QPointer<Form1>(this)] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return !self || !self->m_stopRequested;
    });

    m_tab = new TabControl(this);
    m_tab->setObjectName(QStringLiteral("SSTab1"));
    m_tab->setGeometry(8, 8, 697, 561);
    for (const QString &caption :
         {QStringLiteral("优酷"), QStringLiteral("56专辑"), QStringLiteral("豆单助手"), QStringLiteral("关于")}) {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("SSTab1Page%1").arg(m_tab->count()));
        m_tab->addTab(page, caption);
    }

    // The controls belong to the tab control itself, not to its pages: their places
    // count from the tab control's corner, tab row included. Switching tabs shows one
    // tab's controls and hides the others'.
    buildCollectorTab(0, m_settings.youku + QStringLiteral("playlist_show/id_750026.html"), "Label1", "Text1",
                      "Command1", "Label2", "Text2", "Label3", "Text3");
    buildCollectorTab(1, m_settings.site56 + QStringLiteral("w48/album-aid-3319826.html"), "Label4", "Text4",
                      "Command2", "Label5", "Text5", "Label6", "Text6");
    buildCollectorTab(2, m_settings.tudou + QStringLiteral("playlist/id/2236535/"), "Label9", "Text7",
                      "Command3", "Label8", "Text8", nullptr, nullptr);
    buildAboutTab();

    connect(findChild<QPushButton *>(QStringLiteral("Command1")), &QPushButton::clicked, this, &Form1::Command1Click);
    connect(findChild<QPushButton *>(QStringLiteral("Command2")), &QPushButton::clicked, this, &Form1::Command2Click);
    connect(findChild<QPushButton *>(QStringLiteral("Command3")), &QPushButton::clicked, this, &Form1::Command3Click);
    connect(m_tab, &QTabWidget::currentChanged, this, &Form1::showTab);

    // Moves over the tab control outside the link restore the link's look: every part
    // of the tab control reports its mouse moves, the link its own.
    m_tab->setMouseTracking(true);
    m_tab->installEventFilter(this);
    for (QWidget *w : m_tab->findChildren<QWidget *>()) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }

    m_tab->setCurrentIndex(kStartTab);
    showTab(kStartTab);
}

Form1::~Form1() = default;

void Form1::buildCollectorTab(int index, const QString &address, const char *label1, const char *text1,
                              const char *command, const char *episodeLabel, const char *episodes,
                              const char *realLabel, const char *real)
{
    QList<QWidget *> &controls = m_tabControls[index];
    controls << label(m_tab, label1, 40, 28, 49, 17, QStringLiteral("地址："));
    auto *addressBox = place<QLineEdit>(m_tab, text1, 96, 28, 425, 25);
    addressBox->setText(address);
    addressBox->setCursorPosition(0);
    controls << addressBox;
    auto *button = place<QPushButton>(m_tab, command, 536, 28, 65, 25);
    button->setText(QStringLiteral("采集"));
    controls << button;
    controls << label(m_tab, episodeLabel, 24, 68, 65, 17, QStringLiteral("单集地址："));
    if (real) {
        controls << place<TextBox>(m_tab, episodes, 96, 68, 577, 161);
        controls << label(m_tab, realLabel, 24, 260, 65, 17, QStringLiteral("真实地址："));
        controls << place<TextBox>(m_tab, real, 96, 252, 577, 265);
    } else {
        controls << place<TextBox>(m_tab, episodes, 96, 68, 577, 449);
    }
}

void Form1::buildAboutTab()
{
    QList<QWidget *> &controls = m_tabControls[3];
    auto *image = place<QLabel>(m_tab, "Image1", 312, 152, 128, 128);
    image->setPixmap(drawGlobePicture());
    controls << image;
    controls << label(m_tab, "Label12", 264, 360, 65, 17, QStringLiteral("Kesto电影网"));

    m_link = label(m_tab, "Label7", 336, 360, 145, 17, m_settings.home);
    m_link->setAlignment(Qt::AlignCenter);
    m_link->setFont(songti(true));
    QPalette palette = m_link->palette();
    palette.setColor(QPalette::WindowText, kLinkBlue);
    m_link->setPalette(palette);
    controls << m_link;
}

void Form1::showTab(int index)
{
    for (int i = 0; i < 4; ++i) {
        for (QWidget *w : m_tabControls[i])
            w->setVisible(i == index);
    }
}

template <class Work> void Form1::runCollection(const QString &command, Work &&work)
{
    // The window handles input while a collection yields; a second run started from
    // there would empty and mix the boxes of the first.
    if (m_collecting)
        return;
    m_collecting = true;
    m_stopRequested = false;
    QPointer<Form1> self(this);
    emit collectionStarted(command);
    work();
    if (!self)
        return;
    m_collecting = false;
    emit collectionFinished(command);
}

void Form1::Command1Click()
{
    runCollection(QStringLiteral("Command1"), [this] {
        auto *text2 = findChild<TextBox *>(QStringLiteral("Text2"));
        auto *text3 = findChild<TextBox *>(QStringLiteral("Text3"));
        text2->setText(QString());
        text3->setText(QString());
        WindowHost host(this, text2, text3);
        collectYouku(findChild<QLineEdit *>(QStringLiteral("Text1"))->text(), host);
    });
}

void Form1::Command2Click()
{
    runCollection(QStringLiteral("Command2"), [this] {
        auto *text5 = findChild<TextBox *>(QStringLiteral("Text5"));
        auto *text6 = findChild<TextBox *>(QStringLiteral("Text6"));
        text5->setText(QString());
        text6->setText(QString());
        WindowHost host(this, text5, text6);
        collect56(findChild<QLineEdit *>(QStringLiteral("Text4"))->text(), m_settings.site56, host);
    });
}

void Form1::Command3Click()
{
    runCollection(QStringLiteral("Command3"), [this] {
        auto *text8 = findChild<TextBox *>(QStringLiteral("Text8"));
        const QString address = findChild<QLineEdit *>(QStringLiteral("Text7"))->text();
        text8->setText(QString());
        text8->setText(collectTudou(address));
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
    if (m_link->palette().color(QPalette::WindowText) != colour) {
        QPalette palette = m_link->palette();
        palette.setColor(QPalette::WindowText, colour);
        m_link->setPalette(palette);
    }
    if (pointer == Qt::ArrowCursor)
        unsetCursor();
    else if (cursor().shape() != pointer)
        setCursor(pointer);
}

void Form1::Label7Click()
{
    shellOpen(m_link->text() + QStringLiteral("/"));
}

void Form1::closeEvent(QCloseEvent *event)
{
    // A collection under way sees this at its next step and ends; the program then
    // leaves its event loop as usual.
    if (m_collecting)
        m_stopRequested = true;
    event->accept();
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_link) {
        if (event->type() == QEvent::MouseMove) {
            Label7MouseMove();
            return true;  // the link's own move, not one of the tab control under it
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            m_releaseEndsDoubleClick = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const bool second = std::exchange(m_releaseEndsDoubleClick, false);
            if (!second && mouse->button() == Qt::LeftButton && m_link->rect().contains(mouse->position().toPoint()))
                Label7Click();
        }
    } else if (event->type() == QEvent::MouseMove) {
        SSTab1MouseMove();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace reel
