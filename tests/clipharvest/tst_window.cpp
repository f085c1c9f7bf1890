// The window: captions, places and sizes of every control, the radio group across
// tabs, the clear and copy commands, and the text boxes' exact model.
#include "settingsfile/settingsfile.h"
#include "uikit/control.h"
#include "clipharvest/form1.h"
#include "clipharvest/settings.h"
#include "uikit/textbox.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using namespace clipharvest;

namespace {

// Converts twips to pixels at 15 to the pixel, rounding to the nearest: 375 gives 382 / 15 = 25,
// and 200 gives 207 / 15 = 13. Adding 7 lets a remainder of 8 or more round up. The -1 that stands
// for "sized to its caption" would come out as 0, so controls() tests for it before converting.
int px(int twips)
{
    return (twips + 7) / 15;
}

// Finds the text a control shows, whatever its kind, so that one table can describe them all.
// QAbstractButton covers push buttons and radio buttons alike. A widget of another kind gives a
// null string, which equals an empty text in the table.
QString caption(QWidget *w)
{
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title();
    // This is the box's own text with its line breaks intact, not what its editor displays, so the
    // expected text of Text17 and Text18 ends in CR LF.
    if (auto *t = qobject_cast<uikit::TextBox *>(w))
        return t->text();
    return QString();
}

// The final slash belongs to the value, since paths are appended directly, as in kBase56 +
// "w29/album-aid-3756871.html". The "test" top-level domain is reserved for uses like this one.
const QString kBase56 = QStringLiteral("http://56.test/");

}  // namespace

// Every test function, and every data row, gets a newly built and shown Form1 from init(), which
// cleanup() destroys. The settings file is written once before all of them. The tests find
// controls by object name, so renaming a control in the form breaks its rows here.
class TestClipWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<Form1> form;

private slots:
    // Only three keys are written. The others stay out, so that settingsWithDefaults() sees values
    // from the file next to defaults, and so that the sample addresses in controls_data() show
    // which setting they are built from.
    void initTestCase()
    {
        QSettings ini(settingsfile::path(QStringLiteral("clipharvest")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("sites/site56"), kBase56);
        ini.setValue(QStringLiteral("sites/tudou"), QStringLiteral("http://tudou.test/"));
        ini.setValue(QStringLiteral("notes/info1"), QStringLiteral("http://info.test/"));
        ini.sync();
    }
    // The form has to be on screen for the tests that follow: isVisible() is true only when all
    // parents are shown too, and the radio buttons are clicked with real mouse events.
    void init()
    {
        form = std::make_unique<Form1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    // Dropping the form after each row keeps box texts, the chosen tab and the checked radio
    // button from reaching the next one.
    void cleanup() { form.reset(); }

    // site56, tudou and info1 come from the file; sina, youku, info2 and scratch have no key there
    // and must fall back to their defaults.
    void settingsWithDefaults()
    {
        QCOMPARE(form->settings().site56, kBase56);
        QCOMPARE(form->settings().tudou, QStringLiteral("http://tudou.test/"));
        QCOMPARE(form->settings().sina, QStringLiteral("http://you.video.sina.com.cn/"));
        QCOMPARE(form->settings().youku, QStringLiteral("http://www.youku.com/"));
        QCOMPARE(form->settings().info1, QStringLiteral("http://info.test/"));
        QCOMPARE(form->settings().info2, QStringLiteral("http://www.mtime.com/"));
        QCOMPARE(form->settings().scratch, defaultScratchPath());
        QCOMPARE(QStringLiteral("http://www.56.com/").size(), 18);
    }

    void window()
    {
        QCOMPARE(form->objectName(), QStringLiteral("Form1"));
        QCOMPARE(form->windowTitle(), QStringLiteral("Tarvo电影站视频采集小助手１.4"));
        // 11070 by 10215 twips is 738 by 681 pixels. Equal minimum and maximum sizes, checked
        // next, mean that the user cannot resize the window, which is what lets the controls have
        // fixed places.
        QCOMPARE(form->size(), QSize(px(11070), px(10215)));
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(form->palette().color(QPalette::Window), QColor(128, 128, 255));
        QCOMPARE(uikit::control<QTabWidget>(form.get(), "SSTab1")->palette().color(QPalette::Window),
                 QColor(128, 128, 255));
        // In pixels this is 721 by 585 at (8, 40). The controls are placed relative to this
        // corner, not to the form's.
        QCOMPARE(uikit::control<QTabWidget>(form.get(), "SSTab1")->geometry(),
                 QRect(px(120), px(600), px(10815), px(8775)));
        QCOMPARE(uikit::control<QProgressBar>(form.get(), "ProgressBar1")->geometry(),
                 QRect(px(120), px(9360), px(10815), px(200)));
        QCOMPARE(uikit::control<QProgressBar>(form.get(), "ProgressBar1")->minimum(), 0);
        QCOMPARE(uikit::control<QTabWidget>(form.get(), "SSTab1")->currentIndex(), int(Form1::Tab56));
        // The order matters beyond the captions: the tab column in controls_data() uses these
        // positions, so "优酷" is 4, "去首末" is 8 and "分集工具" is 9. Several captions use full-width
        // digits and letters, which do not equal their ASCII forms.
        const QStringList captions
            = {"５６专辑", "豆单助手", "新浪博客", "偶偶", "优酷", "６房间", "赳客", "ＵＵ", "去首末", "分集工具"};
        QCOMPARE(uikit::control<QTabWidget>(form.get(), "SSTab1")->count(), captions.size());
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(uikit::control<QTabWidget>(form.get(), "SSTab1")->tabText(i), captions[i]);
    }

    // One row for each control placed directly on the tab control: its name, tab, starting text
    // and place. Places stay in twips here, and controls() converts them.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("twips");  // width -1: sized to its caption
        // The control's name serves both as the row's tag and as the object name looked up, so a
        // failing row names its control. Rows without w and h have only their position checked.
        const auto row = [](const char *name, int tab, const QString &text, int x, int y, int w = -1, int h = -1) {
            QTest::newRow(name) << QString::fromLatin1(name) << tab << text << QRect(x, y, w, h);
        };
        const QString swf = QStringLiteral("n_v19_/c28_/17_/12_/prisonbreak_/1190099261_909_/1199000_/0_/18951673.swf");
        // "５６专辑"
        row("Label56Address", 0, "５６专辑：", 720, 1140);
        // The starting addresses are a configured base plus a fixed path. This one and Text5
        // follow the values written by initTestCase(), while Text8 and Text21 show the defaults.
        row("Text1", 0, kBase56 + "w29/album-aid-3756871.html", 1680, 1020, 7815, 375);
        row("LabelFirstExtraction", 0, "第一次提取", 360, 1740);
        row("Text2", 0, "", 1680, 1620, 4335, 375);
        row("Command1", 0, "正序", 6840, 1620, 1575, 375);
        row("Command4", 0, "反序", 8880, 1620, 1335, 375);
        row("Text3", 0, "", 120, 2100, 10455, 2655);
        row("LabelSecondExtraction", 0, "第二次提取", 240, 4980);
        row("Command2", 0, "生成", 8520, 4860, 1695, 375);
        row("Text4", 0, "", 120, 5340, 10455, 2895);
        row("Command3", 0, "清空", 360, 8340, 1335, 375);
        // "豆单助手"
        row("Label5", 1, "豆单地址：", 600, 1140, 975, 255);
        row("Text5", 1, "http://tudou.test/playlist/id/1608305/", 1680, 1020, 6735, 375);
        row("Command5", 1, "提交分析", 8640, 1020, 1935, 375);
        row("Option1", 1, "正序", 1680, 1620, 735, 375);
        row("Option2", 1, "反序", 2760, 1620, 735, 375);
        row("Command16", 1, "清空", 8640, 1680, 1935, 375);
        row("Text6", 1, "", 240, 2220, 5775, 2895);
        row("Text7", 1, "", 6600, 2220, 3975, 2895);
        // "新浪博客"
        row("Label6", 2, "新浪博客地址：", 720, 1260, 1335, 255);
        row("Text8", 2, "http://you.video.sina.com.cn/a/1215459.html", 2040, 1140, 6135, 375);
        row("Command6", 2, "正序", 2040, 1740, 1215, 375);
        row("Command7", 2, "反序", 4080, 1740, 1335, 375);
        row("Command17", 2, "清空", 6120, 1740, 1335, 375);
        row("Text9", 2, "", 360, 2580, 5295, 4815);
        row("Text10", 2, "", 6000, 2580, 4455, 4815);
        // "优酷"
        row("Label15", 4, "地址：", 240, 1200, 540, 180);
        row("Text21", 4, "http://www.youku.com/playlist_show/id_903339.html", 720, 1080, 6015, 375);
        row("Option3", 4, "正", 6840, 1080, 495, 255);
        row("Option4", 4, "反", 7680, 1080, 735, 255);
        row("Command27", 4, "快速", 8520, 960, 1455, 375);
        row("Label16", 4, "单集地址:", 240, 1800, 810, 180);
        row("Text23", 4, "", 1800, 1680, 3255, 375);
        row("Command20", 4, "正序", 6840, 1680, 1455, 375);
        row("Command23", 4, "反序", 8520, 1680, 1455, 375);
        row("Text22", 4, "", 600, 2160, 9375, 2775);
        row("Command24", 4, "生成", 5280, 5040, 1575, 375);
        row("Command28", 4, "快速生成", 6960, 5040, 1575, 375);
        row("Command25", 4, "清空", 8640, 5040, 1335, 375);
        row("Label17", 4, "真实ID:", 240, 5160, 630, 180);
        // The counter label starts empty and only 8 pixels wide; setCounterCaption() has to widen
        // it, which progressHelpers() checks.
        row("Label18", 4, "", 960, 5160, 120, 240);
        row("Text24", 4, "", 600, 5640, 4335, 2535);
        // "去首末"
        row("LabelTrimExample", 8, "如：" + kBase56 + swf + "去掉" + kBase56 + "和.swf", 360, 360, 8415, 855);
        row("FramePaste", 8, "贴入数据：", 360, 1320, 4575, 7215);
        // This box lies within the area of FramePaste but is still a child of the tab control, so
        // the two are siblings and the box must be stacked above the frame. The check at the
        // control's centre in controls() allows for that.
        row("Text16", 8, "", 480, 1560, 4335, 6855);
        row("Command18", 8, "去掉数据前", 5160, 1440, 1095, 375);
        row("LabelFrontHint", 8, "如上面的例子去掉" + kBase56 + "在下面的框加入" + kBase56 + "。适合任何数据", 6360,
            1440, 4095, 375);
        row("Text19", 8, "", 5160, 2040, 4815, 375);
        row("Command19", 8, "去掉数据后", 5160, 2760, 1215, 375);
        row("LabelBackHint", 8, "如上面的例子去掉.swf在下面的框加入.swf。适合任何数据", 6480, 2760, 3855, 375);
        row("Text20", 8, "", 5160, 3360, 4935, 375);
        row("Command15", 8, "同时去首末", 5160, 4080, 1215, 375);
        row("LabelBothHint", 8, "填好上面两框后点这里会同时去掉", 6480, 4080);
        row("LabelInfoSites", 8, "几个电影资料比较全的地址：", 5280, 7200);
        // Both information addresses share this one line, separated by two full-width spaces:
        // info1 from the settings file, info2 from the default.
        row("Text18", 8, "http://info.test/　　http://www.mtime.com/\r\n", 5280, 7560, 4695, 375);
        row("Text17", 8, "请结合Nubra出品的ＦＬＶ工具使用\r\n", 5280, 8160, 3255, 375);
        // "分集工具"
        row("Command8", 9, "一集分两段", 480, 960, 1335, 375);
        row("Command9", 9, "一集分三段", 2040, 960, 1215, 375);
        row("Command10", 9, "一集分四段", 3480, 960, 1215, 375);
        row("Command11", 9, "一集分五段", 4920, 960, 1215, 375);
        row("Command12", 9, "一集分六段", 6360, 960, 1335, 375);
        row("Command26", 9, "处理后数据倒序", 8640, 720, 1575, 735);
        row("Line1", 9, "", 480, 1680, 10320 - 480, 15);
        row("Text11", 9, "", 480, 1800, 7575, 375);
        row("Command13", 9, "清空处理后数据", 8640, 1800, 1575, 375);
        // Text12 and Text13 have no rows here, because their parents are Frame1 and Frame2 and not
        // the tab control; boxesInFrames() checks them.
        row("Frame1", 9, "处理前数据", 480, 2400, 4575, 5775);
        row("Frame2", 9, "处理后数据", 5520, 2400, 4815, 5775);
        row("Command21", 9, "复制到粘贴板", 1320, 8280, 1935, 375);
        row("Command22", 9, "复制到粘贴板", 6960, 8280, 1935, 375);
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(int, tab);
        QFETCH(QString, text);
        QFETCH(QRect, twips);
        // findChild() gives null for an unknown name, so the check below must come before the
        // pointer is used, and it reports which name was missing.
        auto *w = form->findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(caption(w), text);
        // Placed from the tab control's own corner, tab row included.
        QCOMPARE(w->parentWidget(), uikit::control<QTabWidget>(form.get(), "SSTab1"));
        // Below the row of tabs every control keeps its place; one placed up in the
        // row moves down to just below it.
        const int row = uikit::control<QTabWidget>(form.get(), "SSTab1")->findChild<QTabBar *>()->sizeHint().height();
        // The height of the tab row depends on the style. LabelTrimExample, at y 360, belongs at
        // pixel 24: with a row 30 pixels high it is expected at 30, with one of 20 it stays at 24.
        QCOMPARE(w->pos(), QPoint(px(twips.x()), std::max(px(twips.y()), row)));
        if (twips.width() >= 0)
            QCOMPARE(w->size(), QSize(px(twips.width()), px(twips.height())));
        // The control is a child of the tab control, so its geometry is already in that widget's
        // coordinates and can be compared with rect() directly.
        QVERIFY(uikit::control<QTabWidget>(form.get(), "SSTab1")->rect().contains(w->geometry()));
        QVERIFY(form->tabControls(tab).contains(w));
        // Compares in both directions: Command24 and Command28 must start disabled, and every
        // other control in the table must start enabled.
        QVERIFY(w->isEnabled() == (name != "Command24" && name != "Command28"));

        // The controls are children of the tab control and not of its pages, so Qt's own page
        // switch does not show or hide them. The form has to do that whenever the index changes,
        // and these lines check both directions.
        uikit::control<QTabWidget>(form.get(), "SSTab1")->setCurrentIndex(tab);
        QVERIFY(w->isVisible());
        // Nothing covers it from above: at its centre lies the control itself, or a
        // control drawn upon it (the data box on its frame).
        QWidget *hit = uikit::control<QTabWidget>(form.get(), "SSTab1")->childAt(w->geometry().center());
        // childAt() returns the innermost widget, which may be a part inside a text box. The climb
        // ends at the control itself or at a direct child of the tab control, so the next check
        // compares widgets on one level.
        while (hit && hit->parentWidget() != uikit::control<QTabWidget>(form.get(), "SSTab1") && hit != w)
            hit = hit->parentWidget();
        // A different widget is accepted only if it lies wholly within the control, as Text16 does
        // at the centre of FramePaste. A larger or partly overlapping one fails.
        QVERIFY2(hit == w || (hit && w->geometry().contains(hit->geometry())), qPrintable(name));
        // Any other tab will do: tab 0 moves to 1, all the rest move to 0.
        uikit::control<QTabWidget>(form.get(), "SSTab1")->setCurrentIndex(tab == 0 ? 1 : 0);
        QVERIFY(!w->isVisible());
    }

    // The row of tabs belongs to the tab control, and the controls are placed from
    // its corner: none of them may reach up into the row, where the tabs would cover
    // it (the example label "如：…" on "去首末" sits highest of all).
    void tabRowCrossesNoControl()
    {
        auto *tabs = uikit::control<QTabWidget>(form.get(), "SSTab1");
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // QRect::bottom() is the last row inside the rectangle, so the first free one is bottom()
        // + 1. For a tab row from 0 with height 30, bottom() is 29 and a control may start at 30.
        const QRect row = tabs->findChild<QTabBar *>()->geometry();
        QVERIFY(row.height() > 0);
        // Walks the form's own lists instead of the table in controls_data(), so a control added
        // to a tab is covered here even before it has a row there.
        for (int t = 0; t < Form1::TabCount; ++t)
            for (QWidget *w : form->tabControls(t))
                QVERIFY2(
                    w->geometry().top() >= row.bottom() + 1,
                    qPrintable(
                        QStringLiteral("%1 at %2, row ends at %3").arg(w->objectName()).arg(w->y()).arg(row.bottom())));
    }

    // The widths repeat those of Frame1 and Frame2 in controls_data(): each box fills its frame
    // from side to side, and a change to one needs the same change to the other.
    void boxesInFrames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<int>("width");
        QTest::newRow("Text12") << "Text12"
                                << "Frame1" << 4575;
        QTest::newRow("Text13") << "Text13"
                                << "Frame2" << 4815;
    }
    void boxesInFrames()
    {
        QFETCH(QString, name);
        QFETCH(QString, frame);
        QFETCH(int, width);
        auto *box = form->findChild<uikit::TextBox *>(name);
        QVERIFY(box);
        QCOMPARE(box->parentWidget()->objectName(), frame);
        // The place is relative to the frame. The box starts 16 pixels down, which leaves room for
        // the frame's title, and is 361 high, so it ends at 377 within the frame's 385.
        QCOMPARE(box->geometry(), QRect(0, px(240), px(width), px(5415)));
        QCOMPARE(box->kind(), uikit::TextBox::MultiLine);
    }

    void boxKinds()
    {
        // Visits every box and holds it against the two name lists. A box missing from a list must
        // lack that property, so a new one has to be entered where it belongs and the count below
        // raised.
        for (uikit::TextBox *box : form->findChildren<uikit::TextBox *>()) {
            const bool multi = QStringList{"Text3",  "Text4",  "Text6",  "Text7",  "Text9", "Text10",
                                           "Text12", "Text13", "Text16", "Text22", "Text24"}
                                   .contains(box->objectName());
            QCOMPARE(box->kind() == uikit::TextBox::MultiLine, multi);
            const bool readOnly
                = QStringList{"Text2", "Text11", "Text17", "Text18", "Text23"}.contains(box->objectName());
            QCOMPARE(box->isReadOnly(), readOnly);
            // The inner editor is looked at only for multi-line boxes; the one-line boxes checked
            // further down are reached through lineEdit() instead.
            if (multi) {
                QCOMPARE(box->plainTextEdit()->lineWrapMode(), QPlainTextEdit::NoWrap);
                QCOMPARE(box->plainTextEdit()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
                QCOMPARE(box->plainTextEdit()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            }
        }
        QCOMPARE(form->findChildren<uikit::TextBox *>().size(), 22);  // Text1 to Text24 but Text14 and Text15
        // QPalette::Text is the colour of the writing, while QPalette::Base, checked for Text23,
        // is the background behind it.
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text2")->lineEdit()->palette().color(QPalette::Text),
                 QColor(255, 0, 0));
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text17")->lineEdit()->palette().color(QPalette::Text),
                 QColor(255, 0, 0));
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text23")->lineEdit()->palette().color(QPalette::Base),
                 QColor(128, 128, 128));
        QCOMPARE(uikit::control<QLabel>(form.get(), "Label18")->palette().color(QPalette::WindowText),
                 QColor(255, 0, 0));
        QCOMPARE(uikit::control<QLabel>(form.get(), "Label18")->font().pointSize(), 12);
    }

    void emptyTabs_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("偶偶") << int(Form1::TabOuou);
        QTest::newRow("６房间") << int(Form1::Tab6Rooms);
        QTest::newRow("赳客") << int(Form1::TabJiuke);
        QTest::newRow("ＵＵ") << int(Form1::TabUU);
    }
    // A new form opens on the first tab, so switching to an empty one must hide that tab's
    // controls and bring up no others. The loops therefore go through all tabs, not just the
    // chosen one.
    void emptyTabs()
    {
        QFETCH(int, tab);
        QVERIFY(form->tabControls(tab).isEmpty());
        uikit::control<QTabWidget>(form.get(), "SSTab1")->setCurrentIndex(tab);
        for (int t = 0; t < Form1::TabCount; ++t)
            for (QWidget *w : form->tabControls(t))
                QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
        QVERIFY(uikit::control<QTabWidget>(form.get(), "SSTab1")->currentWidget()->children().isEmpty());
    }

    // The four buttons lie on two tabs but form one group, so picking a direction on "优酷" clears
    // the one on "豆单助手". Qt makes radio buttons with the same parent exclusive by default, and
    // these all have the tab control as parent; moving them onto separate pages would split the
    // group.
    void radioGroupAcrossTabs()
    {
        QRadioButton *options[] = {
            uikit::control<QRadioButton>(form.get(), "Option1"), uikit::control<QRadioButton>(form.get(), "Option2"),
            uikit::control<QRadioButton>(form.get(), "Option3"), uikit::control<QRadioButton>(form.get(), "Option4")};
        QVERIFY(uikit::control<QRadioButton>(form.get(), "Option1")->isChecked());
        QVERIFY(!uikit::control<QRadioButton>(form.get(), "Option2")->isChecked()
                && !uikit::control<QRadioButton>(form.get(), "Option3")->isChecked()
                && !uikit::control<QRadioButton>(form.get(), "Option4")->isChecked());
        // The order changes tab at every step: Option3, Option1, Option4, Option2. With a separate
        // group on each tab, the button picked before would stay checked and the inner loop would
        // fail.
        for (int picked : {2, 0, 3, 1}) {
            uikit::control<QTabWidget>(form.get(), "SSTab1")
                ->setCurrentIndex(picked < 2 ? Form1::TabTudou : Form1::TabYouku);
            // A mouse click needs a visible button, so the tab is brought to the front first:
            // indexes 0 and 1 are on the Tudou tab, 2 and 3 on the Youku tab.
            QTest::mouseClick(options[picked], Qt::LeftButton);
            for (int i = 0; i < 4; ++i)
                QCOMPARE(options[i]->isChecked(), i == picked);
        }
    }

    // The kept column names boxes that a clear command must leave alone, such as the address in
    // Text5 for Command16, or Text12 on another tab for Command25.
    void clearCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("emptied");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("Command3") << "Command3" << QStringList{"Text1", "Text3", "Text4"} << QStringList{"Text2"};
        QTest::newRow("Command16") << "Command16" << QStringList{"Text7", "Text6"} << QStringList{"Text5"};
        QTest::newRow("Command17") << "Command17" << QStringList{"Text10", "Text9"} << QStringList{"Text8"};
        QTest::newRow("Command25") << "Command25" << QStringList{"Text21", "Text22", "Text23", "Text24"}
                                   << QStringList{"Text12"};
        QTest::newRow("Command13") << "Command13" << QStringList{"Text13"} << QStringList{"Text11", "Text12"};
    }
    void clearCommands()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, emptied);
        QFETCH(QStringList, kept);
        // Many of these boxes start empty, so each gets a text first. It contains the box's own
        // name, which makes text that ended up in the wrong box show as well. Read-only boxes such
        // as Text2 and Text23 are filled too, since read-only limits the user and not setText().
        for (const QString &name : emptied + kept)
            form->findChild<uikit::TextBox *>(name)->setText(name + QStringLiteral(" text\r\n"));
        auto *button = form->findChild<QPushButton *>(command);
        uikit::control<QTabWidget>(form.get(), "SSTab1")
            ->setCurrentIndex(form->tabControls(Form1::Tab56).contains(button)
                                  ? 0
                                  : uikit::control<QTabWidget>(form.get(), "SSTab1")->currentIndex());
        // click() works on an enabled button even when its tab is not in front, so the rows for
        // the other tabs need no switch.
        button->click();
        for (const QString &name : emptied)
            QCOMPARE(form->findChild<uikit::TextBox *>(name)->text(), QString());
        for (const QString &name : kept)
            QCOMPARE(form->findChild<uikit::TextBox *>(name)->text(), name + QStringLiteral(" text\r\n"));
    }

    void copyCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        // The text mixes CR LF, a lone LF and lone CRs, one of them at the end. Any tidying of
        // line breaks on the way to the clipboard would change it.
        QTest::newRow("Text12 exactly") << "Command21"
                                        << "Text12"
                                        << "a|b\r\nc\n\rd\r";
        QTest::newRow("Text13 exactly") << "Command22"
                                        << "Text13"
                                        << "x\r\n\r\n";
        QTest::newRow("empty box empties the clipboard") << "Command22"
                                                         << "Text13"
                                                         << "";
    }
    void copyCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, box);
        QFETCH(QString, text);
        // Without a known earlier content, a command that copied nothing could pass the row with
        // the empty box.
        QGuiApplication::clipboard()->setText(QStringLiteral("previous"));
        form->findChild<uikit::TextBox *>(box)->setText(text);
        form->findChild<QPushButton *>(command)->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        // Copying must not alter the source box either.
        QCOMPARE(form->findChild<uikit::TextBox *>(box)->text(), text);
    }

    void boxKeepsItsExactText()
    {
        uikit::TextBox *box = uikit::control<uikit::TextBox>(form.get(), "Text12");
        // Nine characters with four breaks of three kinds. The editor shows each break as one LF,
        // so it holds eight characters, and positions in the two texts differ after the first CR
        // LF.
        const QString text = QStringLiteral("a\r\nb\rc\nd\r");
        box->setText(text);
        QCOMPARE(box->text(), text);
        QCOMPARE(box->plainTextEdit()->toPlainText(), QStringLiteral("a\nb\nc\nd\n"));
        // The box ended in "d\r" and the new text begins with LF, so the editor shows one break
        // between d and e, not an empty line.
        box->appendText(QStringLiteral("\ne\r\n"));  // completes the CR into one CR LF
        QCOMPARE(box->text(), text + QStringLiteral("\ne\r\n"));
        QCOMPARE(box->plainTextEdit()->toPlainText(), QStringLiteral("a\nb\nc\nd\ne\n"));
        box->prependText(QStringLiteral("z\r"));
        QCOMPARE(box->text(), QStringLiteral("z\r") + text + QStringLiteral("\ne\r\n"));
        QCOMPARE(box->plainTextEdit()->toPlainText(), QStringLiteral("z\na\nb\nc\nd\ne\n"));

        // An edit by the user changes only what the user changed: the lone CR stays.
        uikit::control<QTabWidget>(form.get(), "SSTab1")->setCurrentIndex(Form1::TabSegments);
        box->setText(QStringLiteral("a\rb"));
        // The cursor goes to the end so that the typed letter follows the b. The editor then holds
        // "a\nbc"; copying that back whole would turn the CR into LF, so the expected "a\rbc"
        // shows that only the edit is carried over.
        box->plainTextEdit()->moveCursor(QTextCursor::End);
        QTest::keyClicks(box->plainTextEdit(), QStringLiteral("c"));
        QCOMPARE(box->text(), QStringLiteral("a\rbc"));

        // One-line boxes show their line breaks as spaces and keep them in the text.
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text17")->lineEdit()->text(),
                 QStringLiteral("请结合Nubra出品的ＦＬＶ工具使用 "));
        uikit::control<uikit::TextBox>(form.get(), "Text1")->setText(QStringLiteral("x\r\ny"));
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text1")->text(), QStringLiteral("x\r\ny"));
        // CR LF counts as one break and gives one space, so four characters in the text appear as
        // three in the line edit.
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text1")->lineEdit()->text(), QStringLiteral("x y"));
    }

    void progressHelpers()
    {
        // The maximum goes first because QProgressBar ignores a value outside its current range.
        form->setProgressMaximum(4);
        form->setProgressValue(3);
        QCOMPARE(uikit::control<QProgressBar>(form.get(), "ProgressBar1")->maximum(), 4);
        QCOMPARE(uikit::control<QProgressBar>(form.get(), "ProgressBar1")->value(), 3);
        form->setCounterCaption(QStringLiteral("12个!"));
        QCOMPARE(uikit::control<QLabel>(form.get(), "Label18")->text(), QStringLiteral("12个!"));
        // The label was built 8 pixels wide for an empty caption; had it kept that width, "12个!"
        // would be cut off.
        QVERIFY(uikit::control<QLabel>(form.get(), "Label18")->width()
                >= uikit::control<QLabel>(form.get(), "Label18")->sizeHint().width());
        uikit::control<uikit::TextBox>(form.get(), "Text12")->setText(QStringLiteral("old"));
        // A hand-off replaces the contents of Text12 instead of adding to them, and it keeps the
        // lone CR at the end, the same ending that a Tudou collection leaves there.
        form->handOff(QStringLiteral("new\r"));
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text12")->text(), QStringLiteral("new\r"));
    }
};

// Qt Test runs the private slots in the order of their declaration. Those ending in _data only
// supply rows to the slot of the same name and are not tests themselves.
QTEST_MAIN(TestClipWindow)
#include "tst_window.moc"
