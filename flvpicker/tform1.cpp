#include "flvpicker/tform1.h"

#include "flvpicker/analyzers.h"
#include "flvpicker/ansi.h"
#include "flvpicker/listtools.h"
#include "flvpicker/markertables.h"
#include "flvpicker/settings.h"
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

}  // namespace

int ActiveRuns()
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
    // 794 x 620 is the whole window as the old toolkit counted it, its 4-pixel border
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
        // The old labels were painted on the form, under every box: Label3 reaches
        // over the left end of Edit3, and a click there belongs to the box.
        l->lower();
        return l;
    };
    auto radio = [this](const char *name, int x, int y, int w, int h, const char16_t *caption) {
        auto *r = new QRadioButton(QString::fromUtf16(caption), this);
        r->setObjectName(QLatin1String(name));
        r->setGeometry(x, y, w, h);
        return r;
    };

    Memo1 = memo("Memo1", 4, 104, 269, 481);
    Memo1->setFont(songti(13));
    Memo1->setScrollBarPolicies(Qt::ScrollBarAsNeeded, Qt::ScrollBarAlwaysOn);
    {
        QPalette p = Memo1->palette();
        p.setColor(QPalette::Base, Qt::white);
        Memo1->setPalette(p);
    }
    Memo2 = memo("Memo2", 280, 104, 377, 481);
    Memo2->setFont(songti(13));
    Memo2->setScrollBarPolicies(Qt::ScrollBarAsNeeded, Qt::ScrollBarAlwaysOn);
    Button1 = button("Button1", 205, 68, 220, 25, kReadyCaption);
    Edit1 = edit("Edit1", 90, 40, 551, 19);
    Edit1->setFont(songti(13));
    settleClients(settingsfile::readNetworkSettings(QStringLiteral("flvpicker")));
    Label1 = label("Label1", 16, 43, 73, 13, u"专辑地址:", 13);
    RadioButton1 = radio("RadioButton1", 16, 8, 81, 17, u"优酷网");
    RadioButton2 = radio("RadioButton2", 120, 8, 81, 17, u"六间房");
    Edit2 = edit("Edit2", 667, 123, 110, 19);
    Label2 = label("Label2", 673, 108, 88, 13, u"需要删除的字符:", 12);
    Edit3 = edit("Edit3", 115, 72, 78, 19);
    Label3 = label("Label3", 17, 76, 136, 13, u"需要采集多少页?:", 12);
    Button2 = button("Button2", 704, 152, 75, 25, u"删  除");
    Button3 = button("Button3", 664, 187, 116, 25, u"清除所有空格");
    Button4 = button("Button4", 664, 224, 115, 25, u"只清除两边空格");
    Label4 = label("Label4", 672, 280, 73, 13, u"文字替换", 12);
    Edit4 = edit("Edit4", 667, 299, 110, 19);
    Edit5 = edit("Edit5", 667, 339, 110, 19);
    Label5 = label("Label5", 669, 323, 73, 13, u"替换成?", 12);
    Button5 = button("Button5", 699, 364, 75, 25, u"开始替换");
    Button6 = button("Button6", 702, 440, 75, 25, u"倒序排列");
    Memo3 = memo("Memo3", 24, 488, 185, 89);
    Memo3->hide();
    RadioButton3 = radio("RadioButton3", 208, 8, 76, 17, u"爽TV站");
    RadioButton3->setFont(songti(12));
    Button7 = button("Button7", 704, 488, 75, 25, u"复   制");
    RadioButton4 = radio("RadioButton4", 296, 8, 73, 17, u"土豆网");
    Memo4 = memo("Memo4", 656, 4, 127, 89);
    Memo4->setReadOnly(true);
    Memo4->plainTextEdit()->setFocusPolicy(Qt::StrongFocus);
    Memo4->setFocusPolicy(Qt::StrongFocus);
    Memo4->setText(QStringLiteral("欢迎使用Zelki牌电影采\r\n集器.\r\n哇哈哈哈.哇哈哈哈...\r\n"));
    RadioButton5 = radio("RadioButton5", 376, 8, 65, 17, u"56网");
    Button8 = button("Button8", 696, 544, 89, 41, u"退      出");
    RadioButton6 = radio("RadioButton6", 448, 8, 81, 17, u"新浪网");
    RadioButton7 = radio("RadioButton7", 528, 8, 81, 17, u"偶偶网");

    // Tab order 0 to 23.
    const QList<QWidget *> tabOrder
        = {Memo1,        Memo2,   Button1,      Edit1, RadioButton1, RadioButton2, Edit2,        Edit3,
           Button2,      Button3, Button4,      Edit4, Edit5,        Button5,      Button6,      Memo3,
           RadioButton3, Button7, RadioButton4, Memo4, RadioButton5, Button8,      RadioButton6, RadioButton7};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    Memo1->setFocus();

    auto onSelected = [](QRadioButton *r, TForm1 *form, void (TForm1::*handler)()) {
        connect(r, &QRadioButton::toggled, form, [form, handler](bool checked) {
            if (checked)
                (form->*handler)();
        });
    };
    onSelected(RadioButton1, this, &TForm1::RadioButton1Click);
    onSelected(RadioButton2, this, &TForm1::RadioButton2Click);
    onSelected(RadioButton3, this, &TForm1::RadioButton3Click);
    onSelected(RadioButton4, this, &TForm1::RadioButton4Click);
    onSelected(RadioButton5, this, &TForm1::RadioButton5Click);
    onSelected(RadioButton6, this, &TForm1::RadioButton6Click);
    onSelected(RadioButton7, this, &TForm1::RadioButton7Click);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
    connect(Button8, &QPushButton::clicked, this, &TForm1::Button8Click);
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
    if (!IdHTTP1 || IdHTTP1->network() != network)
        IdHTTP1 = std::make_shared<HttpClient>(network, HttpClient::Ahead::WithSeveralConnections);
    if (!IdHTTP2 || IdHTTP2->network() != network)
        IdHTTP2 = std::make_shared<HttpClient>(network);
}

void TForm1::selectSite(int site)
{
    Edit1->clear();
    m_site = site;
    const QString clip = QGuiApplication::clipboard()->text();
    if (!clip.isEmpty())
        Edit1->setText(firstLine(clip));
    Edit2->setFocus();
}

void TForm1::RadioButton1Click()
{
    selectSite(1);
}
void TForm1::RadioButton2Click()
{
    selectSite(2);
}
void TForm1::RadioButton3Click()
{
    selectSite(3);
}
void TForm1::RadioButton4Click()
{
    selectSite(4);
}
void TForm1::RadioButton5Click()
{
    selectSite(5);
}
void TForm1::RadioButton6Click()
{
    selectSite(6);
}
void TForm1::RadioButton7Click()
{
    selectSite(7);
}

void TForm1::Button1Click()
{
    if (m_site == 0)
        return;
    Button1->setText(QString::fromUtf16(kRunningCaption));
    Button1->setEnabled(false);
    startRun(m_site);
}

void TForm1::startRun(int site)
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
    std::shared_ptr<HttpClient> list = IdHTTP1;
    std::shared_ptr<HttpClient> episode = IdHTTP2;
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
                RunAnalyzer(site, host, *list, *episode, settings);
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
    return !Button1->isEnabled();
}

void TForm1::giveBackAnalyze()
{
    Button1->setText(QString::fromUtf16(kReadyCaption));
    Button1->setEnabled(true);
    emit analyzeReady();
}

void TForm1::Button2Click()
{
    Memo2->setText(DeleteInLines(Memo2->text(), Edit2->text()));
}

void TForm1::Button3Click()
{
    Memo2->setText(RemoveAllSpaces(Memo2->text()));
}

void TForm1::Button4Click()
{
    Memo2->setText(TrimLines(Memo2->text()));
}

void TForm1::Button5Click()
{
    Memo2->setText(ReplaceInLines(Memo2->text(), Edit4->text(), Edit5->text()));
}

void TForm1::Button6Click()
{
    Memo3->setText(ReversedLines(Memo2->text()));
    Memo2->clearText();
    Memo2->setText(Memo3->text());
}

void TForm1::Button7Click()
{
    Memo2->selectAll();
    uikit::setClipboardText(Memo2->text());
}

void TForm1::Button8Click()
{
    close();
}
