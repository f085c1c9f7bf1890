#include "flvpicker/tform1.h"

#include "flvpicker/analyzers.h"
#include "flvpicker/ansi.h"
#include "flvpicker/listtools.h"
#include "flvpicker/markertables.h"
#include "flvpicker/settings.h"
#include "flvpicker/sites.h"
#include "flvpicker/windowhost.h"
#include "settingsfile/markers.h"
#include "settingsfile/network.h"
#include "webreq/engine.h"
#include "uikit/messagebox.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFont>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

const char16_t TForm1::kReadyCaption[] = u"开   始   分   析";
const char16_t TForm1::kRunningCaption[] = u"正在采集,请慢慢等候..";

namespace flvpicker {

namespace {

std::atomic<int> g_activeRuns{0};

// Closing the window during a run ends the program at once: the worker may be
// waiting on a server that never answers, and nothing may wait for it or tear down
// what it still holds. Runs only when the application's event loop ends.
void endAtOnceIfRunning()
{
    if (g_activeRuns.load() > 0) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
}

void installFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               {QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei"),
                                QStringLiteral("Noto Sans CJK SC"), QStringLiteral("AR PL UMing CN")});
    QFont::insertSubstitutions(
        QStringLiteral("MS Sans Serif"),
        {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Zen Hei")});
}

QFont songti(int pixels)
{
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(pixels);
    return f;
}

// The first line of a text, as a one-line box takes it from the clipboard.
QString firstLine(const QString &text)
{
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return end < 0 ? text : text.left(end);
}

// The designer's radio row, taken by the site table's rows in order; a row beyond it
// gets a button of the usual size after the last.
struct SiteButtonPlace {
    int x, width;
    int fontPixels;  // 0: the window's font
};
constexpr SiteButtonPlace kSiteButtonPlaces[]
    = {{16, 81, 0}, {120, 81, 0}, {208, 76, 12}, {296, 73, 0}, {376, 65, 0}, {448, 81, 0}, {528, 81, 0}};
constexpr int kSiteButtonY = 8, kSiteButtonHeight = 17, kSiteButtonWidth = 81, kSiteButtonGap = 8;

}  // namespace

int activeRuns()
{
    return g_activeRuns.load();
}

}  // namespace flvpicker

using namespace flvpicker;

TForm1::TForm1(QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint),
      m_link(std::make_shared<RunLink>())
{
    installFonts();
    static bool quitHooked = false;
    if (!quitHooked && qApp) {
        quitHooked = true;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, &endAtOnceIfRunning);
    }
    m_link->form = this;

    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("doveduz"));
    QFont base(QStringLiteral("MS Sans Serif"));
    base.setPixelSize(11);
    setFont(base);
    // 794 x 620 is the whole window as the layout counts it, its 4-pixel border
    // and 26-pixel title bar included; what is left is the area the controls fill,
    // up to x 785 and y 585.
    move(152, 72);
    resize(kClientWidth, kClientHeight);

    auto memo = [this](const char *name, int x, int y, int w, int h) {
        auto *m = new uikit::TextBox(uikit::TextBox::MultiLine, this);
        m->setObjectName(QLatin1String(name));
        m->setGeometry(x, y, w, h);
        m->plainTextEdit()->setFrameStyle(QFrame::Box | QFrame::Plain);
        m->plainTextEdit()->setLineWidth(1);
        // Tab and Shift+Tab move through the tab order, as in the old memos.
        m->setTabChangesFocus(true);
        return m;
    };
    auto edit = [this](const char *name, int x, int y, int w, int h) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(x, y, w, h);
        e->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid black; padding: 0px; }"));
        return e;
    };
    auto button = [this](const char *name, int x, int y, int w, int h, const char16_t *caption) {
        auto *b = new QPushButton(QString::fromUtf16(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, y, w, h);
        b->setAutoDefault(false);
        return b;
    };
    auto label = [this](const char *name, int x, int y, int w, int h, const char16_t *caption, int pixels) {
        auto *l = new QLabel(QString::fromUtf16(caption), this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(x, y, w, h);
        l->setFont(songti(pixels));
        // The old labels were painted on the form, under every box: the page-count
        // label reaches over the left end of its box, and a click there belongs to the box.
        l->lower();
        return l;
    };
    auto radio = [this](const char *name, int x, int y, int w, int h, const char16_t *caption) {
        auto *r = new QRadioButton(QString::fromUtf16(caption), this);
        r->setObjectName(QLatin1String(name));
        r->setGeometry(x, y, w, h);
        return r;
    };

    titlesBox = memo("Memo1", 4, 104, 269, 481);
    titlesBox->setFont(songti(13));
    titlesBox->setScrollBarPolicies(Qt::ScrollBarAsNeeded, Qt::ScrollBarAlwaysOn);
    {
        QPalette p = titlesBox->palette();
        p.setColor(QPalette::Base, Qt::white);
        titlesBox->setPalette(p);
    }
    episodeLinesBox = memo("Memo2", 280, 104, 377, 481);
    episodeLinesBox->setFont(songti(13));
    episodeLinesBox->setScrollBarPolicies(Qt::ScrollBarAsNeeded, Qt::ScrollBarAlwaysOn);
    analyzeButton = button("Button1", 205, 68, 220, 25, kReadyCaption);
    addressEdit = edit("Edit1", 90, 40, 551, 19);
    addressEdit->setFont(songti(13));
    settleClients(settingsfile::readNetworkSettings(QStringLiteral("flvpicker")));
    addressLabel = label("Label1", 16, 43, 73, 13, u"专辑地址:", 13);
    {
        int x = kSiteButtonPlaces[0].x;
        const std::span<const Site> all = sites();
        for (std::size_t i = 0; i < all.size(); ++i) {
            const SiteButtonPlace place
                = i < std::size(kSiteButtonPlaces) ? kSiteButtonPlaces[i] : SiteButtonPlace{x, kSiteButtonWidth, 0};
            QRadioButton *r = radio(QStringLiteral("RadioButton%1").arg(i + 1).toLatin1().constData(), place.x,
                                    kSiteButtonY, place.width, kSiteButtonHeight, all[i].caption);
            if (place.fontPixels)
                r->setFont(songti(place.fontPixels));
            siteButtons.append(r);
            x = place.x + place.width + kSiteButtonGap;
        }
    }
    deleteEdit = edit("Edit2", 667, 123, 110, 19);
    deleteLabel = label("Label2", 673, 108, 88, 13, u"需要删除的字符:", 12);
    pageCountEdit = edit("Edit3", 115, 72, 78, 19);
    pageCountLabel = label("Label3", 17, 76, 136, 13, u"需要采集多少页?:", 12);
    deleteButton = button("Button2", 704, 152, 75, 25, u"删  除");
    removeSpacesButton = button("Button3", 664, 187, 116, 25, u"清除所有空格");
    trimButton = button("Button4", 664, 224, 115, 25, u"只清除两边空格");
    findLabel = label("Label4", 672, 280, 73, 13, u"文字替换", 12);
    findEdit = edit("Edit4", 667, 299, 110, 19);
    replaceWithEdit = edit("Edit5", 667, 339, 110, 19);
    replaceWithLabel = label("Label5", 669, 323, 73, 13, u"替换成?", 12);
    replaceButton = button("Button5", 699, 364, 75, 25, u"开始替换");
    reverseButton = button("Button6", 702, 440, 75, 25, u"倒序排列");
    reverseBuffer = memo("Memo3", 24, 488, 185, 89);
    reverseBuffer->hide();
    copyButton = button("Button7", 704, 488, 75, 25, u"复   制");
    greetingBox = memo("Memo4", 656, 4, 127, 89);
    greetingBox->setReadOnly(true);
    greetingBox->plainTextEdit()->setFocusPolicy(Qt::StrongFocus);
    greetingBox->setFocusPolicy(Qt::StrongFocus);
    greetingBox->setText(QStringLiteral("欢迎使用Zelki牌电影采\r\n集器.\r\n哇哈哈哈.哇哈哈哈...\r\n"));
    exitButton = button("Button8", 696, 544, 89, 41, u"退      出");

    // Tab order 0 to 23, the site buttons at their designer places; a site button
    // beyond the designer's seven comes last.
    const auto siteButton = [this](qsizetype i) { return i < siteButtons.size() ? siteButtons[i] : nullptr; };
    QList<QWidget *> tabOrder
        = {titlesBox,       episodeLinesBox, analyzeButton, addressEdit,        siteButton(0), siteButton(1),
           deleteEdit,      pageCountEdit,   deleteButton,  removeSpacesButton, trimButton,    findEdit,
           replaceWithEdit, replaceButton,   reverseButton, reverseBuffer,      siteButton(2), copyButton,
           siteButton(3),   greetingBox,     siteButton(4), exitButton,         siteButton(5), siteButton(6)};
    for (qsizetype i = std::size(kSiteButtonPlaces); i < siteButtons.size(); ++i)
        tabOrder.append(siteButtons[i]);
    tabOrder.removeAll(nullptr);
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    titlesBox->setFocus();

    for (qsizetype i = 0; i < siteButtons.size(); ++i) {
        const SiteId key = sites()[std::size_t(i)].key;
        connect(siteButtons[i], &QRadioButton::toggled, this, [this, key](bool checked) {
            if (checked)
                selectSite(key);
        });
    }
    connect(analyzeButton, &QPushButton::clicked, this, &TForm1::analyzeClicked);
    connect(deleteButton, &QPushButton::clicked, this, &TForm1::deleteClicked);
    connect(removeSpacesButton, &QPushButton::clicked, this, &TForm1::removeSpacesClicked);
    connect(trimButton, &QPushButton::clicked, this, &TForm1::trimClicked);
    connect(replaceButton, &QPushButton::clicked, this, &TForm1::replaceClicked);
    connect(reverseButton, &QPushButton::clicked, this, &TForm1::reverseClicked);
    connect(copyButton, &QPushButton::clicked, this, &TForm1::copyClicked);
    connect(exitButton, &QPushButton::clicked, this, &TForm1::exitClicked);
}

TForm1::~TForm1()
{
    m_link->gone = true;
    m_link->closed.store(true);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    m_link->gone = true;
    m_link->closed.store(true);
    event->accept();
}

void TForm1::settleClients(const webreq::NetworkSettings &network)
{
    // A run in flight still holds its clients; a new pair leaves them to it.
    if (!listClient || listClient->network() != network)
        listClient = std::make_shared<HttpClient>(network, HttpClient::Ahead::WithSeveralConnections);
    if (!episodeClient || episodeClient->network() != network)
        episodeClient = std::make_shared<HttpClient>(network);
}

void TForm1::selectSite(SiteId site)
{
    addressEdit->clear();
    m_site = site;
    const QString clip = QGuiApplication::clipboard()->text();
    if (!clip.isEmpty())
        addressEdit->setText(firstLine(clip));
    deleteEdit->setFocus();
}

void TForm1::analyzeClicked()
{
    if (!m_site)
        return;
    analyzeButton->setText(QString::fromUtf16(kRunningCaption));
    analyzeButton->setEnabled(false);
    startRun(*m_site);
}

void TForm1::startRun(SiteId site)
{
    // A mistake in the marker tables of the settings file is told here, once, before
    // the worker reads them: a program started from the desktop shows no standard error.
    if (const QString told = settingsfile::markerProblemsMessage(
            settingsfile::untoldMarkerProblems(QStringLiteral("flvpicker"), markerSets()));
        !told.isEmpty())
        uikit::showMessage(this, told, QString::fromUtf16(kMessageCaption));
    // Read at each run, so that a changed [network] section takes effect at the next.
    settleClients(settingsfile::readNetworkSettings(QStringLiteral("flvpicker")));
    std::shared_ptr<RunLink> link = m_link;
    std::shared_ptr<HttpClient> list = listClient;
    std::shared_ptr<HttpClient> episode = episodeClient;
    const SiteSettings settings = SiteSettings::load();
    g_activeRuns.fetch_add(1);
    // Nobody waits for the worker: it owns its share of the clients and of the link,
    // and learns from the link when the window is gone.
    try {
        std::thread([link, list, episode, settings, site]() mutable {
            {
                // Closing the window abandons whatever the clients have in flight.
                const webreq::ScopedWaitHook hook([link] { return !link->closed.load(); });
                WindowHost host(link);
                runAnalyzer(site, *list, *episode, settings, host);
                try {
                    host.giveBackAnalyze();
                } catch (...) {
                    // The window is gone: nothing to give back.
                }
            }
            list.reset();
            episode.reset();
            link.reset();
            g_activeRuns.fetch_sub(1);
        }).detach();
    } catch (const std::system_error &) {
        // No thread, no run: the button must not stay Running.
        g_activeRuns.fetch_sub(1);
        uikit::showMessage(this, QString::fromUtf16(kRunFaultText), QString::fromUtf16(kMessageCaption));
        giveBackAnalyze();
    }
}

bool TForm1::isRunning() const
{
    return !analyzeButton->isEnabled();
}

void TForm1::giveBackAnalyze()
{
    analyzeButton->setText(QString::fromUtf16(kReadyCaption));
    analyzeButton->setEnabled(true);
    emit analyzeReady();
}

void TForm1::deleteClicked()
{
    episodeLinesBox->setText(deleteInLines(episodeLinesBox->text(), deleteEdit->text()));
}

void TForm1::removeSpacesClicked()
{
    episodeLinesBox->setText(removeAllSpaces(episodeLinesBox->text()));
}

void TForm1::trimClicked()
{
    episodeLinesBox->setText(trimLines(episodeLinesBox->text()));
}

void TForm1::replaceClicked()
{
    episodeLinesBox->setText(replaceInLines(episodeLinesBox->text(), findEdit->text(), replaceWithEdit->text()));
}

void TForm1::reverseClicked()
{
    reverseBuffer->setText(reversedLines(episodeLinesBox->text()));
    episodeLinesBox->clearText();
    episodeLinesBox->setText(reverseBuffer->text());
}

void TForm1::copyClicked()
{
    episodeLinesBox->selectAll();
    uikit::setClipboardText(episodeLinesBox->text());
}

void TForm1::exitClicked()
{
    close();
}
