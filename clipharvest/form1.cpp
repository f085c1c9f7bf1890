#include "clipharvest/form1.h"

#include "clipharvest/cutting.h"
#include "clipharvest/joiner.h"
#include "clipharvest/markertables.h"
#include "clipharvest/scratchfile.h"
#include "clipharvest/site56.h"
#include "clipharvest/trimmer.h"
#include "settingsfile/markers.h"
#include "settingsfile/network.h"
#include "uikit/inputhold.h"
#include "uikit/messagebox.h"
#include "webreq/engine.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace clipharvest {

namespace {

// 15 twips are one pixel at 96 dots per inch.
int px(int twips)
{
    return (twips + 7) / 15;
}

const QColor kFormColor(128, 128, 255);
const QColor kRed(255, 0, 0);
// The system colours the boxes take their backgrounds from, at their usual values.
const QColor kAppWorkspace(171, 171, 171);
const QColor kScrollBar(200, 200, 200);
const QColor kActiveBorder(180, 180, 180);
const QColor kGrey(128, 128, 128);

const QString kFlashKeyExample
    = QStringLiteral("n_v19_/c28_/17_/12_/prisonbreak_/1190099261_909_/1199000_/0_/18951673");

// The window's own icon, drawn rather than shipped as a file.
QIcon drawnIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(kFormColor);
    QPainter painter(&pixmap);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(24);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("采"));
    return QIcon(pixmap);
}

int tabRowHeight(const QTabWidget *tabs)
{
    const QTabBar *row = tabs->findChild<QTabBar *>();
    return row ? row->sizeHint().height() : 0;
}

// A control of the window: made with its caption (if any) and named as the designer
// named it.
template<class W, class... Args>
W *named(const QString &name, Args &&...args)
{
    auto *w = new W(std::forward<Args>(args)...);
    w->setObjectName(name);
    return w;
}

QPushButton *button(const QString &name, const QString &caption)
{
    auto *b = named<QPushButton>(name, caption);
    b->setAutoDefault(false);
    return b;
}

QLabel *label(const QString &name, const QString &caption)
{
    return named<QLabel>(name, caption);
}

using uikit::TextBox;

TextBox *box(const QString &name, TextBox::Kind kind, const QString &text = QString())
{
    auto *t = named<TextBox>(name, kind);
    if (kind == TextBox::MultiLine) {
        // Lists of long lines: no wrapping, both scroll bars always there.
        t->setLineWrap(false);
        t->setScrollBarPolicies(Qt::ScrollBarAlwaysOn, Qt::ScrollBarAlwaysOn);
        // Tab moves on to the next control, as in every box of the old window.
        t->setTabChangesFocus(true);
    }
    t->setText(text);
    return t;
}

QRadioButton *option(const QString &name, const QString &caption)
{
    return named<QRadioButton>(name, caption);
}

QGroupBox *frame(const QString &name, const QString &caption)
{
    return named<QGroupBox>(name, caption);
}

}  // namespace

template<class W>
W *Form1::place(int tab, W *w, int left, int top, int width, int height)
{
    w->setParent(SSTab1);
    // The controls are placed from the tab control's corner, tab row included. Our
    // row of tabs can be taller than the one the places were drawn against, and a
    // control placed up in it would be hidden under the tabs: such a control moves
    // down to just below the row (only the example label on "去首末" sits that high).
    const int y = std::max(px(top), tabRowHeight(SSTab1));
    if (width < 0) {
        w->adjustSize();
        w->move(px(left), y);
    } else {
        w->setGeometry(px(left), y, px(width), px(height));
    }
    m_tabControls[tab].append(w);
    return w;
}

Form1::Form1(QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                  | Qt::WindowCloseButtonHint),
      m_settings(loadSettings())
{
    buildWindow();
    connectHandlers();
}

Form1::~Form1() = default;

void Form1::buildWindow()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tarvo电影站视频采集小助手１.4"));
    setWindowIcon(drawnIcon());
    QFont font(QStringLiteral("SimSun"));
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Zen Hei")});
    font.setPixelSize(12);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kFormColor);
    setPalette(pal);
    setAutoFillBackground(true);
    setFixedSize(px(11070), px(10215));

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setGeometry(px(120), px(600), px(10815), px(8775));
    SSTab1->setPalette(pal);
    SSTab1->setAutoFillBackground(true);
    SSTab1->setUsesScrollButtons(false);
    SSTab1->setElideMode(Qt::ElideNone);
    const QStringList captions
        = {QStringLiteral("５６专辑"), QStringLiteral("豆单助手"), QStringLiteral("新浪博客"), QStringLiteral("偶偶"),
           QStringLiteral("优酷"),     QStringLiteral("６房间"),   QStringLiteral("赳客"),     QStringLiteral("ＵＵ"),
           QStringLiteral("去首末"),   QStringLiteral("分集工具")};
    for (const QString &caption : captions) {
        // The pages stay empty: the controls sit on the tab control itself.
        auto *page = new QWidget;
        page->setPalette(pal);
        page->setAutoFillBackground(true);
        SSTab1->addTab(page, caption);
    }

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(px(120), px(9360), px(10815), px(200));
    ProgressBar1->setMinimum(0);
    ProgressBar1->setMaximum(100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    build56Tab();
    buildTudouTab();
    buildSinaTab();
    buildYoukuTab();
    buildTrimTab();
    buildSegmentsTab();

    OptionGroup = new QButtonGroup(this);
    OptionGroup->setExclusive(true);
    OptionGroup->addButton(Option1, 1);
    OptionGroup->addButton(Option2, 2);
    OptionGroup->addButton(Option3, 3);
    OptionGroup->addButton(Option4, 4);
    Option1->setChecked(true);

    for (auto &controls : m_tabControls)
        for (QWidget *w : controls)
            w->raise();
    SSTab1->setCurrentIndex(Tab56);
    showTab(Tab56);
    connect(SSTab1, &QTabWidget::currentChanged, this, &Form1::showTab);
}

void Form1::build56Tab()
{
    const QString sample = m_settings.site56 + QStringLiteral("w29/album-aid-3756871.html");
    Label56Address = place(Tab56, label(QStringLiteral("Label56Address"), QStringLiteral("５６专辑：")), 720, 1140);
    Text1 = place(Tab56, box(QStringLiteral("Text1"), TextBox::OneLine, sample), 1680, 1020, 7815, 375);
    LabelFirstExtraction
        = place(Tab56, label(QStringLiteral("LabelFirstExtraction"), QStringLiteral("第一次提取")), 360, 1740);
    Text2 = place(Tab56, box(QStringLiteral("Text2"), TextBox::OneLine), 1680, 1620, 4335, 375);
    Text2->setReadOnly(true);
    Text2->setColors(kRed, kAppWorkspace);
    Command1 = place(Tab56, button(QStringLiteral("Command1"), QStringLiteral("正序")), 6840, 1620, 1575, 375);
    Command4 = place(Tab56, button(QStringLiteral("Command4"), QStringLiteral("反序")), 8880, 1620, 1335, 375);
    Text3 = place(Tab56, box(QStringLiteral("Text3"), TextBox::MultiLine), 120, 2100, 10455, 2655);
    LabelSecondExtraction
        = place(Tab56, label(QStringLiteral("LabelSecondExtraction"), QStringLiteral("第二次提取")), 240, 4980);
    Command2 = place(Tab56, button(QStringLiteral("Command2"), QStringLiteral("生成")), 8520, 4860, 1695, 375);
    Text4 = place(Tab56, box(QStringLiteral("Text4"), TextBox::MultiLine), 120, 5340, 10455, 2895);
    Command3 = place(Tab56, button(QStringLiteral("Command3"), QStringLiteral("清空")), 360, 8340, 1335, 375);
}

void Form1::buildTudouTab()
{
    Label5 = place(TabTudou, label(QStringLiteral("Label5"), QStringLiteral("豆单地址：")), 600, 1140, 975, 255);
    Text5 = place(
        TabTudou,
        box(QStringLiteral("Text5"), TextBox::OneLine, m_settings.tudou + QStringLiteral("playlist/id/1608305/")), 1680,
        1020, 6735, 375);
    Command5 = place(TabTudou, button(QStringLiteral("Command5"), QStringLiteral("提交分析")), 8640, 1020, 1935, 375);
    Option1 = place(TabTudou, option(QStringLiteral("Option1"), QStringLiteral("正序")), 1680, 1620, 735, 375);
    Option2 = place(TabTudou, option(QStringLiteral("Option2"), QStringLiteral("反序")), 2760, 1620, 735, 375);
    Command16 = place(TabTudou, button(QStringLiteral("Command16"), QStringLiteral("清空")), 8640, 1680, 1935, 375);
    Text6 = place(TabTudou, box(QStringLiteral("Text6"), TextBox::MultiLine), 240, 2220, 5775, 2895);
    Text7 = place(TabTudou, box(QStringLiteral("Text7"), TextBox::MultiLine), 6600, 2220, 3975, 2895);
}

void Form1::buildSinaTab()
{
    Label6 = place(TabSina, label(QStringLiteral("Label6"), QStringLiteral("新浪博客地址：")), 720, 1260, 1335, 255);
    Text8 = place(TabSina,
                  box(QStringLiteral("Text8"), TextBox::OneLine, m_settings.sina + QStringLiteral("a/1215459.html")),
                  2040, 1140, 6135, 375);
    Command6 = place(TabSina, button(QStringLiteral("Command6"), QStringLiteral("正序")), 2040, 1740, 1215, 375);
    Command7 = place(TabSina, button(QStringLiteral("Command7"), QStringLiteral("反序")), 4080, 1740, 1335, 375);
    Command17 = place(TabSina, button(QStringLiteral("Command17"), QStringLiteral("清空")), 6120, 1740, 1335, 375);
    Text9 = place(TabSina, box(QStringLiteral("Text9"), TextBox::MultiLine), 360, 2580, 5295, 4815);
    Text10 = place(TabSina, box(QStringLiteral("Text10"), TextBox::MultiLine), 6000, 2580, 4455, 4815);
}

void Form1::buildYoukuTab()
{
    Label15 = place(TabYouku, label(QStringLiteral("Label15"), QStringLiteral("地址：")), 240, 1200, 540, 180);
    Text21 = place(TabYouku,
                   box(QStringLiteral("Text21"), TextBox::OneLine,
                       m_settings.youku + QStringLiteral("playlist_show/id_903339.html")),
                   720, 1080, 6015, 375);
    Option3 = place(TabYouku, option(QStringLiteral("Option3"), QStringLiteral("正")), 6840, 1080, 495, 255);
    Option4 = place(TabYouku, option(QStringLiteral("Option4"), QStringLiteral("反")), 7680, 1080, 735, 255);
    Command27 = place(TabYouku, button(QStringLiteral("Command27"), QStringLiteral("快速")), 8520, 960, 1455, 375);
    Label16 = place(TabYouku, label(QStringLiteral("Label16"), QStringLiteral("单集地址:")), 240, 1800, 810, 180);
    Text23 = place(TabYouku, box(QStringLiteral("Text23"), TextBox::OneLine), 1800, 1680, 3255, 375);
    Text23->setReadOnly(true);
    Text23->setColors(kRed, kGrey);
    Command20 = place(TabYouku, button(QStringLiteral("Command20"), QStringLiteral("正序")), 6840, 1680, 1455, 375);
    Command23 = place(TabYouku, button(QStringLiteral("Command23"), QStringLiteral("反序")), 8520, 1680, 1455, 375);
    Text22 = place(TabYouku, box(QStringLiteral("Text22"), TextBox::MultiLine), 600, 2160, 9375, 2775);
    Command24 = place(TabYouku, button(QStringLiteral("Command24"), QStringLiteral("生成")), 5280, 5040, 1575, 375);
    Command24->setEnabled(false);
    Command28 = place(TabYouku, button(QStringLiteral("Command28"), QStringLiteral("快速生成")), 6960, 5040, 1575, 375);
    Command28->setEnabled(false);
    Command25 = place(TabYouku, button(QStringLiteral("Command25"), QStringLiteral("清空")), 8640, 5040, 1335, 375);
    Label17 = place(TabYouku, label(QStringLiteral("Label17"), QStringLiteral("真实ID:")), 240, 5160, 630, 180);
    Label18 = place(TabYouku, label(QStringLiteral("Label18"), QString()), 960, 5160, 120, 240);
    QFont counterFont(QStringLiteral("SimSun"));
    counterFont.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Zen Hei")});
    counterFont.setPointSize(12);
    Label18->setFont(counterFont);
    QPalette red = Label18->palette();
    red.setColor(QPalette::WindowText, kRed);
    Label18->setPalette(red);
    Text24 = place(TabYouku, box(QStringLiteral("Text24"), TextBox::MultiLine), 600, 5640, 4335, 2535);
}

void Form1::buildTrimTab()
{
    const QString &base = m_settings.site56;
    LabelTrimExample = place(TabTrim,
                             label(QStringLiteral("LabelTrimExample"),
                                   QStringLiteral("如：") + base + kFlashKeyExample + QStringLiteral(".swf")
                                       + QStringLiteral("去掉") + base + QStringLiteral("和.swf")),
                             360, 360, 8415, 855);
    LabelTrimExample->setWordWrap(true);
    LabelTrimExample->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FramePaste
        = place(TabTrim, frame(QStringLiteral("FramePaste"), QStringLiteral("贴入数据：")), 360, 1320, 4575, 7215);
    Text16 = place(TabTrim, box(QStringLiteral("Text16"), TextBox::MultiLine), 480, 1560, 4335, 6855);
    Command18
        = place(TabTrim, button(QStringLiteral("Command18"), QStringLiteral("去掉数据前")), 5160, 1440, 1095, 375);
    LabelFrontHint = place(TabTrim,
                           label(QStringLiteral("LabelFrontHint"),
                                 QStringLiteral("如上面的例子去掉") + base + QStringLiteral("在下面的框加入") + base
                                     + QStringLiteral("。适合任何数据")),
                           6360, 1440, 4095, 375);
    LabelFrontHint->setWordWrap(true);
    Text19 = place(TabTrim, box(QStringLiteral("Text19"), TextBox::OneLine), 5160, 2040, 4815, 375);
    Command19
        = place(TabTrim, button(QStringLiteral("Command19"), QStringLiteral("去掉数据后")), 5160, 2760, 1215, 375);
    LabelBackHint = place(
        TabTrim,
        label(QStringLiteral("LabelBackHint"), QStringLiteral("如上面的例子去掉.swf在下面的框加入.swf。适合任何数据")),
        6480, 2760, 3855, 375);
    LabelBackHint->setWordWrap(true);
    Text20 = place(TabTrim, box(QStringLiteral("Text20"), TextBox::OneLine), 5160, 3360, 4935, 375);
    Command15
        = place(TabTrim, button(QStringLiteral("Command15"), QStringLiteral("同时去首末")), 5160, 4080, 1215, 375);
    LabelBothHint = place(
        TabTrim, label(QStringLiteral("LabelBothHint"), QStringLiteral("填好上面两框后点这里会同时去掉")), 6480, 4080);
    LabelInfoSites = place(
        TabTrim, label(QStringLiteral("LabelInfoSites"), QStringLiteral("几个电影资料比较全的地址：")), 5280, 7200);
    Text18 = place(TabTrim,
                   box(QStringLiteral("Text18"), TextBox::OneLine,
                       m_settings.info1 + QStringLiteral("　　") + m_settings.info2 + QStringLiteral("\r\n")),
                   5280, 7560, 4695, 375);
    Text18->setReadOnly(true);
    Text17 = place(
        TabTrim, box(QStringLiteral("Text17"), TextBox::OneLine, QStringLiteral("请结合Nubra出品的ＦＬＶ工具使用\r\n")),
        5280, 8160, 3255, 375);
    Text17->setReadOnly(true);
    Text17->setColors(kRed, kScrollBar);
}

void Form1::buildSegmentsTab()
{
    Command8
        = place(TabSegments, button(QStringLiteral("Command8"), QStringLiteral("一集分两段")), 480, 960, 1335, 375);
    Command9
        = place(TabSegments, button(QStringLiteral("Command9"), QStringLiteral("一集分三段")), 2040, 960, 1215, 375);
    Command10
        = place(TabSegments, button(QStringLiteral("Command10"), QStringLiteral("一集分四段")), 3480, 960, 1215, 375);
    Command11
        = place(TabSegments, button(QStringLiteral("Command11"), QStringLiteral("一集分五段")), 4920, 960, 1215, 375);
    Command12
        = place(TabSegments, button(QStringLiteral("Command12"), QStringLiteral("一集分六段")), 6360, 960, 1335, 375);
    Command26 = place(TabSegments, button(QStringLiteral("Command26"), QStringLiteral("处理后数据倒序")), 8640, 720,
                      1575, 735);
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    Line1 = place(TabSegments, line, 480, 1680, 10320 - 480, 15);
    Text11 = place(TabSegments, box(QStringLiteral("Text11"), TextBox::OneLine), 480, 1800, 7575, 375);
    Text11->setReadOnly(true);
    Text11->setColors(kRed, kActiveBorder);
    // Not placed by the layout it was drawn from; it sits beside the status box,
    // under the reversal, both acting on the processed data.
    Command13 = place(TabSegments, button(QStringLiteral("Command13"), QStringLiteral("清空处理后数据")), 8640, 1800,
                      1575, 375);

    Frame1 = place(TabSegments, frame(QStringLiteral("Frame1"), QStringLiteral("处理前数据")), 480, 2400, 4575, 5775);
    Text12 = box(QStringLiteral("Text12"), TextBox::MultiLine);
    Text12->setParent(Frame1);
    Text12->setGeometry(px(0), px(240), px(4575), px(5415));
    Frame2 = place(TabSegments, frame(QStringLiteral("Frame2"), QStringLiteral("处理后数据")), 5520, 2400, 4815, 5775);
    Text13 = box(QStringLiteral("Text13"), TextBox::MultiLine);
    Text13->setParent(Frame2);
    Text13->setGeometry(px(0), px(240), px(4815), px(5415));
    Command21 = place(TabSegments, button(QStringLiteral("Command21"), QStringLiteral("复制到粘贴板")), 1320, 8280,
                      1935, 375);
    Command22 = place(TabSegments, button(QStringLiteral("Command22"), QStringLiteral("复制到粘贴板")), 6960, 8280,
                      1935, 375);
}

void Form1::connectHandlers()
{
    const auto on = [this](QPushButton *b, void (Form1::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { runCommand(handler); });
    };
    on(Command1, &Form1::Command1Click);
    on(Command4, &Form1::Command4Click);
    on(Command2, &Form1::Command2Click);
    on(Command3, &Form1::Command3Click);
    on(Command5, &Form1::Command5Click);
    on(Command16, &Form1::Command16Click);
    on(Command6, &Form1::Command6Click);
    on(Command7, &Form1::Command7Click);
    on(Command17, &Form1::Command17Click);
    on(Command20, &Form1::Command20Click);
    on(Command23, &Form1::Command23Click);
    on(Command27, &Form1::Command27Click);
    on(Command24, &Form1::Command24Click);
    on(Command28, &Form1::Command28Click);
    on(Command25, &Form1::Command25Click);
    on(Command18, &Form1::Command18Click);
    on(Command19, &Form1::Command19Click);
    on(Command15, &Form1::Command15Click);
    on(Command8, &Form1::Command8Click);
    on(Command9, &Form1::Command9Click);
    on(Command10, &Form1::Command10Click);
    on(Command11, &Form1::Command11Click);
    on(Command12, &Form1::Command12Click);
    on(Command26, &Form1::Command26Click);
    on(Command13, &Form1::Command13Click);
    on(Command21, &Form1::Command21Click);
    on(Command22, &Form1::Command22Click);
}

CommandFetcher::CommandFetcher(const bool &closing)
    : m_engine(webreq::Engine::tabbed(settingsfile::readNetworkSettings(QStringLiteral("clipharvest")))),
      m_closing(closing)
{
}

webreq::Reply CommandFetcher::get(const QString &address)
{
    if (m_closing)
        return webreq::Reply::failed(webreq::Failure::Abandoned, QStringLiteral("request abandoned: ") + address);
    return m_engine.get(address);
}

void CommandFetcher::expect(const QStringList &addresses)
{
    if (!m_closing)
        m_engine.expect(addresses);
}

void Form1::runCommand(void (Form1::*handler)())
{
    if (m_closeAsked)
        return;
    // A mistake in the marker tables of the settings file is told here, once: a
    // program started from the desktop shows no standard error.
    if (const QString told = settingsfile::markerProblemsMessage(
            settingsfile::untoldMarkerProblems(QStringLiteral("clipharvest"), markerSets()));
        !told.isEmpty())
        uikit::showMessage(this, told);
    ++m_commandsRunning;
    {
        // Every paint of a run happens here, while requests are in flight; the
        // boxes and the bar only schedule theirs.
        const webreq::ScopedWaitHook hook([this] {
            uikit::processEventsHoldingInput();
            showProgress();
            return !m_closeAsked;
        });
        m_progressMaximum = ProgressBar1->maximum();
        m_progressValue = ProgressBar1->value();
        (this->*handler)();
    }
    --m_commandsRunning;
    showProgress();
    if (m_closeAsked && m_commandsRunning == 0)
        close();
    else if (m_commandsRunning == 0)
        uikit::releaseHeldInput();  // what the user did while the command waited
}

void Form1::closeEvent(QCloseEvent *event)
{
    // Closed while a command runs: the command's stack is below us. Its fetches give
    // up at once (the wait hook says so and the fetcher sends nothing more), it
    // returns without writing, and the window closes then.
    if (m_commandsRunning > 0) {
        m_closeAsked = true;
        event->ignore();
        return;
    }
    event->accept();
}

QList<QWidget *> Form1::tabControls(int tab) const
{
    if (tab < 0 || tab >= TabCount)
        return {};
    return m_tabControls[tab];
}

void Form1::showTab(int index)
{
    for (int t = 0; t < TabCount; ++t)
        for (QWidget *w : m_tabControls[t])
            w->setVisible(t == index);
}

void Form1::setProgressMaximum(int max)
{
    m_progressMaximum = max;
    if (m_commandsRunning == 0)
        showProgress();
}

void Form1::setProgressValue(int value)
{
    m_progressValue = value;
    if (m_commandsRunning == 0)
        showProgress();
}

void Form1::showProgress()
{
    // The range first: QProgressBar ignores a value outside its range.
    if (m_progressMaximum != ProgressBar1->maximum())
        ProgressBar1->setMaximum(m_progressMaximum);
    if (m_progressValue != ProgressBar1->value())
        ProgressBar1->setValue(m_progressValue);
    if (!Label18->text().isEmpty())
        Label18->adjustSize();
}

void Form1::lineDone(int done)
{
    setProgressValue(done);
}

void Form1::setLabel18(const QString &caption)
{
    Label18->setText(caption);
    Label18->adjustSize();
}

void Form1::handOff(const QString &text)
{
    Text12->setText(QString());
    Text12->setText(text);
}

// "５６专辑"

void Form1::Command1Click()
{
    collect56Album(false);
}

void Form1::Command4Click()
{
    collect56Album(true);
}

void Form1::collect56Album(bool reverse)
{
    CommandFetcher fetcher(m_closeAsked);
    const site56::AlbumResult r = site56::collectAlbum(fetcher, Text1->text(), reverse);
    if (m_closeAsked)
        return;
    if (r.outcome != collect::Outcome::NotStarted) {
        Text2->setText(r.countCaption);
        Text3->setText(r.episodeLines);
    }
    showMessages(r.messages.texts);
}

void Form1::Command2Click()
{
    site56::Progress progress;
    progress.started = [this](int total) { setProgressMaximum(total); };
    progress.lineDone = [this](int done, const QString &line) {
        if (m_closeAsked)
            return;
        Text4->appendText(line);
        lineDone(done);
    };
    CommandFetcher fetcher(m_closeAsked);
    site56::collectFlashKeys(fetcher, Text3->text(), m_settings.site56, progress);
    if (m_closeAsked)
        return;
    handOff(cut4(Text4->text(), 1));
}

void Form1::placePaired(const PairedLines &run, bool inFront, TextBox *episodes, TextBox *identifiers)
{
    if (m_closeAsked)
        return;
    if (run.outcome != collect::Outcome::NotStarted) {
        // Reverse puts the newest run in front of what the boxes hold, after it
        // otherwise; the hand-off takes the whole identifier list.
        if (inFront) {
            identifiers->prependText(run.identifierLines);
            episodes->prependText(run.episodeLines);
        } else {
            identifiers->appendText(run.identifierLines);
            episodes->appendText(run.episodeLines);
        }
        handOff(cut4(identifiers->text(), 1));
    }
    showMessages(run.messages.texts);
}

void Form1::showMessages(const QStringList &texts)
{
    for (const QString &text : texts) {
        if (m_closeAsked)
            return;
        uikit::showMessage(this, text);
    }
}

void Form1::Command3Click()
{
    Text1->setText(QString());
    Text3->setText(QString());
    Text4->setText(QString());
}

// Clear commands of the collector tabs.

void Form1::Command16Click()
{
    Text7->setText(QString());
    Text6->setText(QString());
}

void Form1::Command17Click()
{
    Text10->setText(QString());
    Text9->setText(QString());
}

void Form1::Command25Click()
{
    Text21->setText(QString());
    Text22->setText(QString());
    Text23->setText(QString());
    Text24->setText(QString());
}

// "去首末"

void Form1::trim(bool front, bool back)
{
    const ScratchRelay relay = relayThroughScratch(m_settings.scratch, Text16->text());
    TrimOptions options;
    options.front = front;
    options.back = back;
    if (front)
        options.frontMarker = Text19->text();
    if (back)
        options.removal = Text20->text();
    if (const auto trimmed = trimLines(relay.content, options))
        Text16->setText(*trimmed);
    handOff(Text16->text());
}

void Form1::Command18Click()
{
    trim(true, false);
}
void Form1::Command19Click()
{
    trim(false, true);
}
void Form1::Command15Click()
{
    trim(true, true);
}

// "分集工具"

void Form1::join(int n)
{
    const ScratchRelay relay = relayThroughScratch(m_settings.scratch, Text12->text());
    const JoinResult result = joinSegments(relay.content, n);
    Text11->setText(result.status);
    Text13->appendText(result.appended);
}

void Form1::Command8Click()
{
    join(2);
}
void Form1::Command9Click()
{
    join(3);
}
void Form1::Command10Click()
{
    join(4);
}
void Form1::Command11Click()
{
    join(5);
}
void Form1::Command12Click()
{
    join(6);
}

void Form1::Command26Click()
{
    const QString text = Text13->text();
    Text13->setText(QString());
    Text13->setText(reverseLines(text));
}

void Form1::Command13Click()
{
    Text13->setText(QString());
}

void Form1::Command21Click()
{
    uikit::setClipboardText(Text12->text());
}

void Form1::Command22Click()
{
    uikit::setClipboardText(Text13->text());
}

}  // namespace clipharvest
