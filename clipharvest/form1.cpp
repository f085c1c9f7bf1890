/*
 * Builds the collection assistant's window and runs its commands. The controls sit on the tab
 * control itself, not on its pages, so showTab() shows and hides them by the lists that place()
 * fills. A button click goes through runCommand(), which keeps the window painting while a fetch
 * waits and carries out a close asked for meanwhile. Collecting commands pass their input to
 * runSite() and write the result into boxes only if m_closeAsked is still false. handOff() carries
 * finished lists to the box from which join() takes its input.
 */
#include "clipharvest/form1.h"

#include "clipharvest/cutting.h"
#include "clipharvest/joiner.h"
#include "clipharvest/markertables.h"
#include "clipharvest/scratchfile.h"
#include "clipharvest/sites.h"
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
    // Adding 7 rounds to the nearest pixel: 375 twips give 382 / 15 = 25, and 98 give 105 / 15 =
    // 7. This holds for zero and up; a negative number is cut towards zero, so place() tests for a
    // negative width before converting.
    return (twips + 7) / 15;
}

const QColor kFormColor(128, 128, 255);
const QColor kRed(255, 0, 0);
// The system colours the boxes take their backgrounds from, at their usual values.
const QColor kAppWorkspace(171, 171, 171);
const QColor kScrollBar(200, 200, 200);
const QColor kActiveBorder(180, 180, 180);
const QColor kGrey(128, 128, 128);

// Used for the example label on "去首末" alone, between the site's base address and ".swf"; no code
// reads it back.
const QString kFlashKeyExample
    = QStringLiteral("n_v19_/c28_/17_/12_/prisonbreak_/1190099261_909_/1199000_/0_/18951673");

// The window's own icon, drawn rather than shipped as a file.
QIcon drawnIcon()
{
    // A QPixmap needs the application object, so the icon is drawn while the window is being built
    // and is not a constant of this file.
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
    // The size hint is asked for, not the height, because the row has not been laid out before the
    // window is first shown. The hint depends on the tabs, so they must have been added by then.
    const QTabBar *row = tabs->findChild<QTabBar *>();
    return row ? row->sizeHint().height() : 0;
}

// A control of the window: made with its caption (if any) and named as the designer
// named it.
template<class W, class... Args>
W *named(const QString &name, Args &&...args)
{
    // The control has no parent yet unless one is among the arguments. place() or a setParent()
    // call has to follow, or nobody owns it. The object name is what uikit::control() looks a
    // control up by.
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
    // The text goes in last, when wrapping and scroll bars of a list box are already settled.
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

// Puts a control on a tab: the tab control becomes its parent and owner, the twips become pixels,
// and the control joins the tab's list. A negative width means the control takes the size its own
// content asks for; the height is then not looked at. tabs must exist and have its captions.
template<class W>
W *Form1::place(int tab, W *w, int left, int top, int width, int height)
{
    w->setParent(tabs);
    // The controls are placed from the tab control's corner, tab row included. Our
    // row of tabs can be taller than the one the places were drawn against, and a
    // control placed up in it would be hidden under the tabs: such a control moves
    // down to just below the row (only the example label on "去首末" sits that high).
    const int y = std::max(px(top), tabRowHeight(tabs));
    // A top of 360 twips is y 24, so under a row 30 pixels high the control moves to 30, while the
    // next lowest top, 720 twips, is y 48 and stays where it was drawn.
    if (width < 0) {
        w->adjustSize();
        w->move(px(left), y);
    } else {
        w->setGeometry(px(left), y, px(width), px(height));
    }
    // showTab() reaches the controls through this list alone. One left out would stay visible on
    // every tab. The order counts too, since buildWindow() raises the controls in it.
    m_tabControls[tab].append(w);
    return w;
}

// The settings are loaded before the body runs because buildWindow() writes site addresses from
// them into sample texts and hints. connectHandlers() comes last, as it needs the buttons to
// exist. The window flags leave out the maximize button, in keeping with the fixed size.
Form1::Form1(QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                  | Qt::WindowCloseButtonHint),
      m_settings(loadSettings())
{
    buildWindow();
    connectHandlers();
}

// There is no widget to delete by hand: the tab control and the progress bar are children of the
// window, the placed controls are children of the tab control, and Qt deletes children with their
// parent.
Form1::~Form1() = default;

void Form1::buildWindow()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tarvo电影站视频采集小助手１.4"));
    setWindowIcon(drawnIcon());
    QFont font(QStringLiteral("SimSun"));
    // The families are tried in this order, so a system without the first still gets a Chinese
    // font. The size is set in pixels because the controls are placed in pixels; a size in points
    // would grow with the screen's resolution and overrun them.
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Zen Hei")});
    font.setPixelSize(12);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kFormColor);
    setPalette(pal);
    setAutoFillBackground(true);
    setFixedSize(px(11070), px(10215));

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("SSTab1"));
    tabs->setGeometry(px(120), px(600), px(10815), px(8775));
    tabs->setPalette(pal);
    tabs->setAutoFillBackground(true);
    tabs->setUsesScrollButtons(false);
    tabs->setElideMode(Qt::ElideNone);
    // The position in this list is the tab's index, and place() and showTab() count by the same
    // index. Moving, adding or removing a caption therefore means changing the Tab constants with
    // it.
    const QStringList captions = {site(SiteKey::Album56).tabCaption(),
                                  site(SiteKey::Tudou).tabCaption(),
                                  site(SiteKey::Sina).tabCaption(),
                                  QStringLiteral("偶偶"),
                                  site(SiteKey::YoukuList).tabCaption(),
                                  QStringLiteral("６房间"),
                                  QStringLiteral("赳客"),
                                  QStringLiteral("ＵＵ"),
                                  QStringLiteral("去首末"),
                                  QStringLiteral("分集工具")};
    for (const QString &caption : captions) {
        // The pages stay empty: the controls sit on the tab control itself.
        auto *page = new QWidget;
        page->setPalette(pal);
        page->setAutoFillBackground(true);
        tabs->addTab(page, caption);
    }

    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar->setGeometry(px(120), px(9360), px(10815), px(200));
    progressBar->setMinimum(0);
    progressBar->setMaximum(100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);

    // These calls must come after the loop that adds the pages: place() makes each control a child
    // of the tab control and measures the tab row, whose height is known only once the captions
    // are in.
    build56Tab();
    buildTudouTab();
    buildSinaTab();
    buildYoukuTab();
    buildTrimTab();
    buildSegmentsTab();

    // Both pairs of order options share one exclusive group, so picking "反" on the Youku tab
    // unchecks Tudou's choice, and one tab's pair can be left with nothing chosen. That is how the
    // window starts: Tudou has "正序" and Youku's pair has none. The ids follow the designer numbers
    // Option1 to Option4.
    orderOptions = new QButtonGroup(this);
    orderOptions->setExclusive(true);
    orderOptions->addButton(tudouForwardOption, 1);
    orderOptions->addButton(tudouReverseOption, 2);
    orderOptions->addButton(youkuFeedForwardOption, 3);
    orderOptions->addButton(youkuFeedReverseOption, 4);
    tudouForwardOption->setChecked(true);

    // The pages fill their own background and belong to the same tab control, so controls not
    // raised above them could be covered. Raising in the order of placement also keeps a control
    // placed later above an earlier one, as trimBox is above trimPasteFrame.
    for (auto &controls : m_tabControls)
        for (QWidget *w : controls)
            w->raise();
    tabs->setCurrentIndex(Tab56);
    // Called by hand because the signal is connected only on the next line, and because setting an
    // index that is already current emits nothing. Without it the controls of all tabs would show
    // at once.
    showTab(Tab56);
    connect(tabs, &QTabWidget::currentChanged, this, &Form1::showTab);
}

void Form1::build56Tab()
{
    // The sample starts with the configured site address, so a changed setting shows in the box
    // from the start.
    const QString sample = m_settings.site56 + QStringLiteral("w29/album-aid-3756871.html");
    album56Label = place(Tab56, label(QStringLiteral("Label56Address"), QStringLiteral("５６专辑：")), 720, 1140);
    album56AddressBox = place(Tab56, box(QStringLiteral("Text1"), TextBox::OneLine, sample), 1680, 1020, 7815, 375);
    firstExtractionLabel
        = place(Tab56, label(QStringLiteral("LabelFirstExtraction"), QStringLiteral("第一次提取")), 360, 1740);
    album56CountBox = place(Tab56, box(QStringLiteral("Text2"), TextBox::OneLine), 1680, 1620, 4335, 375);
    // Filled by collect56Album() with the caption of the run; the user can only read it.
    album56CountBox->setReadOnly(true);
    album56CountBox->setColors(kRed, kAppWorkspace);
    album56ForwardButton
        = place(Tab56, button(QStringLiteral("Command1"), site(SiteKey::Album56).button(0)), 6840, 1620, 1575, 375);
    // The site's own entry supplies the captions: index 0 for the forward command, index 1 for the
    // reverse one.
    album56ReverseButton
        = place(Tab56, button(QStringLiteral("Command4"), site(SiteKey::Album56).button(1)), 8880, 1620, 1335, 375);
    album56LinesBox = place(Tab56, box(QStringLiteral("Text3"), TextBox::MultiLine), 120, 2100, 10455, 2655);
    secondExtractionLabel
        = place(Tab56, label(QStringLiteral("LabelSecondExtraction"), QStringLiteral("第二次提取")), 240, 4980);
    flashKeysButton
        = place(Tab56, button(QStringLiteral("Command2"), site(SiteKey::FlashKeys56).button(0)), 8520, 4860, 1695, 375);
    // Result of the second step: generateFlashKeys() takes its input from album56LinesBox above
    // and appends here, so the first extraction, or lines pasted by hand, must be there
    // beforehand.
    flashKeysBox = place(Tab56, box(QStringLiteral("Text4"), TextBox::MultiLine), 120, 5340, 10455, 2895);
    album56ClearButton = place(Tab56, button(QStringLiteral("Command3"), QStringLiteral("清空")), 360, 8340, 1335, 375);
}

void Form1::buildTudouTab()
{
    tudouAddressLabel
        = place(TabTudou, label(QStringLiteral("Label5"), QStringLiteral("豆单地址：")), 600, 1140, 975, 255);
    tudouAddressBox = place(
        TabTudou,
        box(QStringLiteral("Text5"), TextBox::OneLine, m_settings.tudou + QStringLiteral("playlist/id/1608305/")), 1680,
        1020, 6735, 375);
    tudouCollectButton
        = place(TabTudou, button(QStringLiteral("Command5"), site(SiteKey::Tudou).button(0)), 8640, 1020, 1935, 375);
    // Button ids and the starting choice are set in buildWindow(), after the Youku pair has been
    // made as well, since the group needs all four options.
    tudouForwardOption
        = place(TabTudou, option(QStringLiteral("Option1"), QStringLiteral("正序")), 1680, 1620, 735, 375);
    tudouReverseOption
        = place(TabTudou, option(QStringLiteral("Option2"), QStringLiteral("反序")), 2760, 1620, 735, 375);
    tudouClearButton
        = place(TabTudou, button(QStringLiteral("Command16"), QStringLiteral("清空")), 8640, 1680, 1935, 375);
    tudouLinesBox = place(TabTudou, box(QStringLiteral("Text6"), TextBox::MultiLine), 240, 2220, 5775, 2895);
    tudouIdsBox = place(TabTudou, box(QStringLiteral("Text7"), TextBox::MultiLine), 6600, 2220, 3975, 2895);
}

void Form1::buildSinaTab()
{
    sinaAddressLabel
        = place(TabSina, label(QStringLiteral("Label6"), QStringLiteral("新浪博客地址：")), 720, 1260, 1335, 255);
    sinaAddressBox = place(
        TabSina, box(QStringLiteral("Text8"), TextBox::OneLine, m_settings.sina + QStringLiteral("a/1215459.html")),
        2040, 1140, 6135, 375);
    sinaForwardButton
        = place(TabSina, button(QStringLiteral("Command6"), site(SiteKey::Sina).button(0)), 2040, 1740, 1215, 375);
    sinaReverseButton
        = place(TabSina, button(QStringLiteral("Command7"), site(SiteKey::Sina).button(1)), 4080, 1740, 1335, 375);
    sinaClearButton
        = place(TabSina, button(QStringLiteral("Command17"), QStringLiteral("清空")), 6120, 1740, 1335, 375);
    sinaLinesBox = place(TabSina, box(QStringLiteral("Text9"), TextBox::MultiLine), 360, 2580, 5295, 4815);
    sinaIdsBox = place(TabSina, box(QStringLiteral("Text10"), TextBox::MultiLine), 6000, 2580, 4455, 4815);
}

void Form1::buildYoukuTab()
{
    youkuAddressLabel
        = place(TabYouku, label(QStringLiteral("Label15"), QStringLiteral("地址：")), 240, 1200, 540, 180);
    youkuAddressBox = place(TabYouku,
                            box(QStringLiteral("Text21"), TextBox::OneLine,
                                m_settings.youku + QStringLiteral("playlist_show/id_903339.html")),
                            720, 1080, 6015, 375);
    youkuFeedForwardOption
        = place(TabYouku, option(QStringLiteral("Option3"), QStringLiteral("正")), 6840, 1080, 495, 255);
    youkuFeedReverseOption
        = place(TabYouku, option(QStringLiteral("Option4"), QStringLiteral("反")), 7680, 1080, 735, 255);
    youkuFeedButton = place(TabYouku, button(QStringLiteral("Command27"), site(SiteKey::YoukuFeed).button(0)), 8520,
                            960, 1455, 375);
    youkuLinesLabel
        = place(TabYouku, label(QStringLiteral("Label16"), QStringLiteral("单集地址:")), 240, 1800, 810, 180);
    youkuCountBox = place(TabYouku, box(QStringLiteral("Text23"), TextBox::OneLine), 1800, 1680, 3255, 375);
    youkuCountBox->setReadOnly(true);
    youkuCountBox->setColors(kRed, kGrey);
    youkuForwardButton = place(TabYouku, button(QStringLiteral("Command20"), site(SiteKey::YoukuList).button(0)), 6840,
                               1680, 1455, 375);
    youkuReverseButton = place(TabYouku, button(QStringLiteral("Command23"), site(SiteKey::YoukuList).button(1)), 8520,
                               1680, 1455, 375);
    youkuLinesBox = place(TabYouku, box(QStringLiteral("Text22"), TextBox::MultiLine), 600, 2160, 9375, 2775);
    youkuGenerateButton = place(TabYouku, button(QStringLiteral("Command24"), site(SiteKey::YoukuGenerate).button(0)),
                                5280, 5040, 1575, 375);
    // Both generator buttons start greyed, while the box of episode lines above them is still
    // empty.
    youkuGenerateButton->setEnabled(false);
    youkuQuickGenerateButton = place(TabYouku, button(QStringLiteral("Command28"), site(SiteKey::YoukuQuick).button(0)),
                                     6960, 5040, 1575, 375);
    youkuQuickGenerateButton->setEnabled(false);
    youkuClearButton
        = place(TabYouku, button(QStringLiteral("Command25"), QStringLiteral("清空")), 8640, 5040, 1335, 375);
    youkuIdsLabel = place(TabYouku, label(QStringLiteral("Label17"), QStringLiteral("真实ID:")), 240, 5160, 630, 180);
    // It starts without text in a space of 8 by 16 pixels (120 and 240 twips). setCounterCaption()
    // and showProgress() resize it to whatever caption it gets.
    generatorCounterLabel = place(TabYouku, label(QStringLiteral("Label18"), QString()), 960, 5160, 120, 240);
    // This font is set in points, unlike the window's: 12 points are 16 pixels at 96 dots per
    // inch, so the counter stands out from the 12-pixel text around it.
    QFont counterFont(QStringLiteral("SimSun"));
    counterFont.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Zen Hei")});
    counterFont.setPointSize(12);
    generatorCounterLabel->setFont(counterFont);
    QPalette red = generatorCounterLabel->palette();
    red.setColor(QPalette::WindowText, kRed);
    generatorCounterLabel->setPalette(red);
    youkuIdsBox = place(TabYouku, box(QStringLiteral("Text24"), TextBox::MultiLine), 600, 5640, 4335, 2535);
}

void Form1::buildTrimTab()
{
    // The example and the hint are put together from the configured address, so what they tell the
    // user to remove matches the addresses the settings produce.
    const QString &base = m_settings.site56;
    trimExampleLabel = place(TabTrim,
                             label(QStringLiteral("LabelTrimExample"),
                                   QStringLiteral("如：") + base + kFlashKeyExample + QStringLiteral(".swf")
                                       + QStringLiteral("去掉") + base + QStringLiteral("和.swf")),
                             360, 360, 8415, 855);
    trimExampleLabel->setWordWrap(true);
    trimExampleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The frame is only drawn around the box and is not its parent. Both are children of the tab
    // control with places counted from its corner, so moving the frame means moving trimBox as
    // well, and the frame must be placed first to lie beneath it.
    trimPasteFrame
        = place(TabTrim, frame(QStringLiteral("FramePaste"), QStringLiteral("贴入数据：")), 360, 1320, 4575, 7215);
    trimBox = place(TabTrim, box(QStringLiteral("Text16"), TextBox::MultiLine), 480, 1560, 4335, 6855);
    trimFrontButton
        = place(TabTrim, button(QStringLiteral("Command18"), QStringLiteral("去掉数据前")), 5160, 1440, 1095, 375);
    trimFrontHint = place(TabTrim,
                          label(QStringLiteral("LabelFrontHint"),
                                QStringLiteral("如上面的例子去掉") + base + QStringLiteral("在下面的框加入") + base
                                    + QStringLiteral("。适合任何数据")),
                          6360, 1440, 4095, 375);
    trimFrontHint->setWordWrap(true);
    frontMarkerBox = place(TabTrim, box(QStringLiteral("Text19"), TextBox::OneLine), 5160, 2040, 4815, 375);
    trimBackButton
        = place(TabTrim, button(QStringLiteral("Command19"), QStringLiteral("去掉数据后")), 5160, 2760, 1215, 375);
    trimBackHint = place(
        TabTrim,
        label(QStringLiteral("LabelBackHint"), QStringLiteral("如上面的例子去掉.swf在下面的框加入.swf。适合任何数据")),
        6480, 2760, 3855, 375);
    trimBackHint->setWordWrap(true);
    removalBox = place(TabTrim, box(QStringLiteral("Text20"), TextBox::OneLine), 5160, 3360, 4935, 375);
    trimBothButton
        = place(TabTrim, button(QStringLiteral("Command15"), QStringLiteral("同时去首末")), 5160, 4080, 1215, 375);
    trimBothHint = place(
        TabTrim, label(QStringLiteral("LabelBothHint"), QStringLiteral("填好上面两框后点这里会同时去掉")), 6480, 4080);
    infoSitesLabel = place(
        TabTrim, label(QStringLiteral("LabelInfoSites"), QStringLiteral("几个电影资料比较全的地址：")), 5280, 7200);
    infoSitesBox = place(TabTrim,
                         box(QStringLiteral("Text18"), TextBox::OneLine,
                             m_settings.info1 + QStringLiteral("　　") + m_settings.info2 + QStringLiteral("\r\n")),
                         5280, 7560, 4695, 375);
    infoSitesBox->setReadOnly(true);
    companionNoteBox = place(
        TabTrim, box(QStringLiteral("Text17"), TextBox::OneLine, QStringLiteral("请结合Nubra出品的ＦＬＶ工具使用\r\n")),
        5280, 8160, 3255, 375);
    companionNoteBox->setReadOnly(true);
    companionNoteBox->setColors(kRed, kScrollBar);
}

void Form1::buildSegmentsTab()
{
    joinTwoButton
        = place(TabSegments, button(QStringLiteral("Command8"), QStringLiteral("一集分两段")), 480, 960, 1335, 375);
    joinThreeButton
        = place(TabSegments, button(QStringLiteral("Command9"), QStringLiteral("一集分三段")), 2040, 960, 1215, 375);
    joinFourButton
        = place(TabSegments, button(QStringLiteral("Command10"), QStringLiteral("一集分四段")), 3480, 960, 1215, 375);
    joinFiveButton
        = place(TabSegments, button(QStringLiteral("Command11"), QStringLiteral("一集分五段")), 4920, 960, 1215, 375);
    joinSixButton
        = place(TabSegments, button(QStringLiteral("Command12"), QStringLiteral("一集分六段")), 6360, 960, 1335, 375);
    reverseJoinedButton = place(TabSegments, button(QStringLiteral("Command26"), QStringLiteral("处理后数据倒序")),
                                8640, 720, 1575, 735);
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    // The width is written as right end minus left end: from 480 to 10320 twips. A height of 15
    // twips is exactly one pixel.
    joinRule = place(TabSegments, line, 480, 1680, 10320 - 480, 15);
    joinStatusBox = place(TabSegments, box(QStringLiteral("Text11"), TextBox::OneLine), 480, 1800, 7575, 375);
    joinStatusBox->setReadOnly(true);
    joinStatusBox->setColors(kRed, kActiveBorder);
    // Not placed by the layout it was drawn from; it sits beside the status box,
    // under the reversal, both acting on the processed data.
    clearJoinedButton = place(TabSegments, button(QStringLiteral("Command13"), QStringLiteral("清空处理后数据")), 8640,
                              1800, 1575, 375);

    handOffFrame
        = place(TabSegments, frame(QStringLiteral("Frame1"), QStringLiteral("处理前数据")), 480, 2400, 4575, 5775);
    // This box and joinedBox bypass place() because they are children of their frames: their
    // places count from the frame's corner, they show and hide with it, and they are absent from
    // m_tabControls. The top of 240 twips leaves 16 pixels for the frame's title.
    handOffBox = box(QStringLiteral("Text12"), TextBox::MultiLine);
    handOffBox->setParent(handOffFrame);
    handOffBox->setGeometry(px(0), px(240), px(4575), px(5415));
    joinedFrame
        = place(TabSegments, frame(QStringLiteral("Frame2"), QStringLiteral("处理后数据")), 5520, 2400, 4815, 5775);
    joinedBox = box(QStringLiteral("Text13"), TextBox::MultiLine);
    joinedBox->setParent(joinedFrame);
    joinedBox->setGeometry(px(0), px(240), px(4815), px(5415));
    copyHandOffButton = place(TabSegments, button(QStringLiteral("Command21"), QStringLiteral("复制到粘贴板")), 1320,
                              8280, 1935, 375);
    copyJoinedButton = place(TabSegments, button(QStringLiteral("Command22"), QStringLiteral("复制到粘贴板")), 6960,
                             8280, 1935, 375);
}

void Form1::connectHandlers()
{
    // Each button reaches its handler through runCommand() and not directly. A button connected in
    // another way would fetch without the wait hook, and closing the window during its work would
    // not be held back.
    const auto on = [this](QPushButton *b, void (Form1::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { runCommand(handler); });
    };
    on(album56ForwardButton, &Form1::collect56Forward);
    on(album56ReverseButton, &Form1::collect56Reverse);
    on(flashKeysButton, &Form1::generateFlashKeys);
    on(album56ClearButton, &Form1::clear56);
    on(tudouCollectButton, &Form1::collectTudou);
    on(tudouClearButton, &Form1::clearTudou);
    on(sinaForwardButton, &Form1::collectSinaForward);
    on(sinaReverseButton, &Form1::collectSinaReverse);
    on(sinaClearButton, &Form1::clearSina);
    on(youkuForwardButton, &Form1::collectYoukuForward);
    on(youkuReverseButton, &Form1::collectYoukuReverse);
    on(youkuFeedButton, &Form1::collectYoukuFeed);
    on(youkuGenerateButton, &Form1::generateYoukuIds);
    on(youkuQuickGenerateButton, &Form1::quickGenerateYoukuIds);
    on(youkuClearButton, &Form1::clearYouku);
    on(trimFrontButton, &Form1::trimFront);
    on(trimBackButton, &Form1::trimBack);
    on(trimBothButton, &Form1::trimBoth);
    on(joinTwoButton, &Form1::joinTwo);
    on(joinThreeButton, &Form1::joinThree);
    on(joinFourButton, &Form1::joinFour);
    on(joinFiveButton, &Form1::joinFive);
    on(joinSixButton, &Form1::joinSix);
    on(reverseJoinedButton, &Form1::reverseJoined);
    on(clearJoinedButton, &Form1::clearJoined);
    on(copyHandOffButton, &Form1::copyHandOff);
    on(copyJoinedButton, &Form1::copyJoined);
}

// The flag is taken by reference, and the commands pass m_closeAsked, so a close asked for in the
// middle of a run is seen by the next get(). A fetcher must not outlive the window; the commands
// keep theirs on the stack.
CommandFetcher::CommandFetcher(const bool &closing)
    : m_engine(webreq::Engine::tabbed(settingsfile::readNetworkSettings(QStringLiteral("clipharvest")))),
      m_closing(closing)
{
}

webreq::Reply CommandFetcher::get(const QString &address)
{
    // No request goes out once the window is closing. The collector gets an ordinary failed reply
    // for each further address, so it runs to its end quickly without knowing about the window.
    if (m_closing)
        return webreq::Reply::failed(webreq::Failure::Abandoned, QStringLiteral("request abandoned: ") + address);
    return m_engine.get(address);
}

void CommandFetcher::expect(const QStringList &addresses)
{
    // Addresses announced after a close was asked for are dropped, since get() would refuse them
    // anyway.
    if (!m_closing)
        m_engine.expect(addresses);
}

// The one way into a handler. It reports marker problems, counts the command as running, installs
// the wait hook for exactly as long as the handler runs, then shows the final progress and either
// closes the window or gives back the held input.
void Form1::runCommand(void (Form1::*handler)())
{
    // With a close already pending no new command may begin, as it would put the close off
    // further.
    if (m_closeAsked)
        return;
    // A mistake in the marker tables of the settings file is told here, once: a
    // program started from the desktop shows no standard error.
    if (const QString told = settingsfile::markerProblemsMessage(
            settingsfile::untoldMarkerProblems(QStringLiteral("clipharvest"), markerSets()));
        !told.isEmpty())
        uikit::showMessage(this, told);
    // This is a count and not a flag, so that if one command ever starts inside another, the inner
    // one's end is not taken for the end of all.
    ++m_commandsRunning;
    {
        // Every paint of a run happens here, while requests are in flight; the
        // boxes and the bar only schedule theirs.
        const webreq::ScopedWaitHook hook([this] {
            // The order matters: handling events is what can set m_closeAsked, so the value
            // returned below already reflects a close clicked in this very turn, and the waiting
            // fetch gives up at once.
            uikit::processEventsHoldingInput();
            showProgress();
            return !m_closeAsked;
        });
        // The fields start from what the bar shows, so a command that reports no progress leaves
        // the bar as it was when showProgress() runs.
        m_progressMaximum = progressBar->maximum();
        m_progressValue = progressBar->value();
        (this->*handler)();
    }
    --m_commandsRunning;
    // Progress reported since the last wait is still only in the fields; this brings it to the
    // bar.
    showProgress();
    // Only the outermost command may close, when no handler is left on the stack. close() leads to
    // closeEvent() again, which now finds the count at 0 and accepts.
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
    // Reached directly when the window is idle, or through the close() at the end of runCommand().
    event->accept();
}

// Gives the controls that place() put on the tab, in that order; an index outside the tabs gives
// an empty list. Boxes inside the frames of "分集工具" are not in it, only the frames.
QList<QWidget *> Form1::tabControls(int tab) const
{
    if (tab < 0 || tab >= TabCount)
        return {};
    return m_tabControls[tab];
}

// Changing the page hides nothing by itself, because the controls are not on the pages. An index
// of -1, which Qt sends when no tab is current, matches no list and hides them all.
void Form1::showTab(int index)
{
    for (int t = 0; t < TabCount; ++t)
        for (QWidget *w : m_tabControls[t])
            w->setVisible(t == index);
}

// During a command only the field changes, and the wait hook brings it to the bar. A handler that
// reports hundreds of lines between two waits thus causes one update, not hundreds.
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

// Brings bar and counter label in line with the fields, touching the bar only where it differs.
// With the bar at 0 to 100 and a run at 180 of 250, the maximum must become 250 before 180 is
// accepted.
void Form1::showProgress()
{
    // The range first: QProgressBar ignores a value outside its range.
    if (m_progressMaximum != progressBar->maximum())
        progressBar->setMaximum(m_progressMaximum);
    if (m_progressValue != progressBar->value())
        progressBar->setValue(m_progressValue);
    if (!generatorCounterLabel->text().isEmpty())
        generatorCounterLabel->adjustSize();
}

void Form1::lineDone(int done)
{
    setProgressValue(done);
}

void Form1::setCounterCaption(const QString &caption)
{
    generatorCounterLabel->setText(caption);
    // No layout manages this label, so a longer caption would be cut off at the old width.
    generatorCounterLabel->adjustSize();
}

// Replaces the whole content of the "处理前数据" box on "分集工具", including anything typed there. The
// joins read their input from it, so each hand-off decides what the next join works on.
void Form1::handOff(const QString &text)
{
    handOffBox->setText(QString());
    handOffBox->setText(text);
}

// The common step of the collecting commands. It writes to no box: the result comes back in the
// SiteRun, and progress goes through host while the collector runs. The options hold a pointer to
// m_settings, which lives as long as the window.
SiteRun Form1::runSite(SiteKey key, webreq::Fetcher &fetcher, const QString &input, Order order, Host &host)
{
    SiteOptions options;
    options.order = order;
    options.settings = &m_settings;
    return site(key).collect(fetcher, input, options, host);
}

// For commands that need nothing but the finished SiteRun; a plain Host takes the reports.
SiteRun Form1::runSite(SiteKey key, webreq::Fetcher &fetcher, const QString &input, Order order)
{
    Host quiet;
    return runSite(key, fetcher, input, order, quiet);
}

// "５６专辑"

void Form1::collect56Forward()
{
    collect56Album(false);
}

void Form1::collect56Reverse()
{
    collect56Album(true);
}

// Both directions of the album command. A new run replaces the count and the lines, unlike
// placePaired(), which adds to its boxes. A run that never started leaves them alone but can still
// have messages.
void Form1::collect56Album(bool reverse)
{
    CommandFetcher fetcher(m_closeAsked);
    const SiteRun r
        = runSite(SiteKey::Album56, fetcher, album56AddressBox->text(), reverse ? Order::Reverse : Order::Forward);
    // The fetch may have ended because the user closed the window; nothing is written or shown
    // then, and runCommand() closes it on return.
    if (m_closeAsked)
        return;
    if (r.outcome != collect::Outcome::NotStarted) {
        album56CountBox->setText(r.countCaption);
        album56LinesBox->setText(r.lines);
    }
    // Messages come last, so the boxes already hold the result when the user reads them.
    showMessages(r.messages.texts);
}

void Form1::generateFlashKeys()
{
    // Each flash-key line into its box as it is made.
    class KeysHost final : public Host {
    public:
        // A class declared inside a member function has that function's access, which lets it use
        // the window's private boxes and flag.
        explicit KeysHost(Form1 &form) : m_form(form) {}
        void started(int total) override { m_form.setProgressMaximum(total); }
        void lineDone(int done, const QString &line) override
        {
            // A line that arrives after the close was asked for is dropped, and the progress stays
            // where it was.
            if (m_form.m_closeAsked)
                return;
            m_form.flashKeysBox->appendText(line);
            m_form.lineDone(done);
        }

    private:
        Form1 &m_form;
    } host(*this);
    CommandFetcher fetcher(m_closeAsked);
    runSite(SiteKey::FlashKeys56, fetcher, album56LinesBox->text(), Order::Forward, host);
    if (m_closeAsked)
        return;
    // The box is not emptied before a run, so the hand-off includes lines from earlier runs.
    // Dropping one character from "a\r\nb\r\n" takes only the last LF and leaves "a\r\nb\r"; an
    // empty box hands on empty text.
    handOff(dropLast(flashKeysBox->text(), 1));
}

// Puts a run that gives two lists into its two boxes. Both boxes always get the new lines on the
// same side, so that a line in one keeps its partner in the other. If they hold B and the run
// brings A, they end as A B in front, B A otherwise.
void Form1::placePaired(const SiteRun &run, bool inFront, TextBox *episodes, TextBox *identifiers)
{
    if (m_closeAsked)
        return;
    if (run.outcome != collect::Outcome::NotStarted) {
        // Reverse puts the newest run in front of what the boxes hold, after it
        // otherwise; the hand-off takes the whole identifier list.
        if (inFront) {
            identifiers->prependText(run.identifierLines);
            episodes->prependText(run.lines);
        } else {
            identifiers->appendText(run.identifierLines);
            episodes->appendText(run.lines);
        }
        // Read after the insertion, so it has old and new identifiers in their final order. A run
        // that never started leaves the hand-off box untouched as well.
        handOff(dropLast(identifiers->text(), 1));
    }
    showMessages(run.messages.texts);
}

void Form1::showMessages(const QStringList &texts)
{
    for (const QString &text : texts) {
        // Asked before each message, so a close requested while one was open also drops those
        // still to come.
        if (m_closeAsked)
            return;
        uikit::showMessage(this, text);
    }
}

void Form1::clear56()
{
    album56AddressBox->setText(QString());
    album56LinesBox->setText(QString());
    flashKeysBox->setText(QString());
}

// Clear commands of the collector tabs.

void Form1::clearTudou()
{
    tudouIdsBox->setText(QString());
    tudouLinesBox->setText(QString());
}

void Form1::clearSina()
{
    sinaIdsBox->setText(QString());
    sinaLinesBox->setText(QString());
}

// Like clear56() this empties the address too, whereas the Tudou and Sina clears keep it. None of
// the four touches the hand-off box, so a list already passed to "分集工具" stays there.
void Form1::clearYouku()
{
    youkuAddressBox->setText(QString());
    youkuLinesBox->setText(QString());
    youkuCountBox->setText(QString());
    youkuIdsBox->setText(QString());
}

// "去首末"

void Form1::trim(bool front, bool back)
{
    // What gets trimmed is the text that comes back from the relay, not the box's text directly.
    const ScratchRelay relay = relayThroughScratch(m_settings.scratch, trimBox->text());
    TrimOptions options;
    options.front = front;
    options.back = back;
    // Only the marker of a requested side is read; text left in the other side's box has no effect
    // on this command.
    if (front)
        options.frontMarker = frontMarkerBox->text();
    if (back)
        options.removal = removalBox->text();
    // Without a result the box keeps its text, and the hand-off below then passes that unchanged
    // text on.
    if (const auto trimmed = trimLines(relay.content, options))
        trimBox->setText(*trimmed);
    handOff(trimBox->text());
}

void Form1::trimFront()
{
    trim(true, false);
}
void Form1::trimBack()
{
    trim(false, true);
}
void Form1::trimBoth()
{
    // One call for both ends, so the text is relayed once and the hand-off box receives only the
    // finished result.
    trim(true, true);
}

// "分集工具"

void Form1::join(int n)
{
    // n is the number of segments an episode was split into, 2 to 6 from the buttons. The input
    // box is not changed, so the same data can be joined again with another n. The status is
    // replaced, but the result is appended and builds up until clearJoined().
    const ScratchRelay relay = relayThroughScratch(m_settings.scratch, handOffBox->text());
    const JoinResult result = joinSegments(relay.content, n);
    joinStatusBox->setText(result.status);
    joinedBox->appendText(result.appended);
}

// runCommand() takes handlers without arguments, so each segment count has a method of its own.
void Form1::joinTwo()
{
    join(2);
}
void Form1::joinThree()
{
    join(3);
}
void Form1::joinFour()
{
    join(4);
}
void Form1::joinFive()
{
    join(5);
}
void Form1::joinSix()
{
    join(6);
}

void Form1::reverseJoined()
{
    // The text must be taken before the box is emptied on the next line, or there would be nothing
    // left to reverse.
    const QString text = joinedBox->text();
    joinedBox->setText(QString());
    joinedBox->setText(reverseLines(text));
}

void Form1::clearJoined()
{
    // join() only adds to this box, so clearing it is what keeps the next join's lines apart from
    // earlier ones.
    joinedBox->setText(QString());
}

void Form1::copyHandOff()
{
    // Takes the whole box, whatever part of it is selected.
    uikit::setClipboardText(handOffBox->text());
}

void Form1::copyJoined()
{
    uikit::setClipboardText(joinedBox->text());
}

}  // namespace clipharvest
