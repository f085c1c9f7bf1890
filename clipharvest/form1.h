#pragma once
// The window of the collection assistant. The controls are private members named as
// the designer named them, and carry those names as objectName: tests, the tour and
// the benchmarks reach them with uikit::control(). Each command maps its boxes to a
// collector's roles in one place: read the boxes, call the collector, write the boxes.
//
// The controls of every tab are children of the tab control itself, placed from its
// top-left corner (tab row included), and are shown only while their tab is in front.
// The window's Internet transfer control (Inet1) has no visible part: each command
// that fetches makes one for its run (CommandFetcher), read as inetOpenUrl() reads a
// document.

#include "clipharvest/collected.h"
#include "clipharvest/settings.h"
#include "uikit/textbox.h"
#include "webreq/engine.h"

#include <QList>
#include <QWidget>

class QButtonGroup;
class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace clipharvest {

// The fetcher of one command: an engine made with the [network] settings in force as
// the command starts (so that a changed settings file counts from the next command),
// which fetches nothing more once the window has been closed: the rest of the run then
// goes by without the network, and the command returns at once.
class CommandFetcher final : public webreq::Fetcher {
public:
    explicit CommandFetcher(const bool &closing);
    webreq::Reply get(const QString &address) override;
    void expect(const QStringList &addresses) override;

private:
    webreq::Engine m_engine;
    const bool &m_closing;
};

class Form1 : public QWidget {
    Q_OBJECT
public:
    // Tab indexes of SSTab1, in order.
    enum Tab {
        Tab56 = 0,
        TabTudou,
        TabSina,
        TabOuou,
        TabYouku,
        Tab6Rooms,
        TabJiuke,
        TabUU,
        TabTrim,
        TabSegments,
        TabCount
    };

    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    const Settings &settings() const { return m_settings; }

    // Controls placed on a tab, in creation order.
    QList<QWidget *> tabControls(int tab) const;

    // Progress of the per-line commands. During a command nothing here paints: the
    // command runs inside its click handler, and a paint made from a line would hold
    // back the request the fetcher has already sent (QProgressBar::setValue repaints
    // on its own). So while a command runs the bar and the counter take their values
    // in the run's wait hook, where the window paints, and when the command returns;
    // outside a command at once. setProgressValue also resizes the counter label to
    // its caption.
    void setProgressMaximum(int max);
    void setProgressValue(int value);
    // One line of a per-line command is done (the caller has put it in its box): the
    // bar, and the counter label when it counts, take the new value.
    void lineDone(int done);
    // Empties the hand-off box ("处理前数据") and sets it to the text.
    void handOff(const QString &text);
    // Sets the counter label's caption, sized to its text.
    void setLabel18(const QString &caption);

    // "５６专辑"
    void Command1Click();  // 正序
    void Command4Click();  // 反序
    void Command2Click();  // 生成
    void Command3Click();  // 清空
    // "豆单助手" (defined with the Tudou collector)
    void Command5Click();   // 提交分析
    void Command16Click();  // 清空
    // "新浪博客" (defined with the Sina collector)
    void Command6Click();   // 正序
    void Command7Click();   // 反序
    void Command17Click();  // 清空
    // "优酷" (defined with the Youku collectors)
    void Command20Click();  // 正序
    void Command23Click();  // 反序
    void Command27Click();  // 快速
    void Command24Click();  // 生成
    void Command28Click();  // 快速生成
    void Command25Click();  // 清空
    // "去首末"
    void Command18Click();  // 去掉数据前
    void Command19Click();  // 去掉数据后
    void Command15Click();  // 同时去首末
    // "分集工具"
    void Command8Click();   // 一集分两段
    void Command9Click();   // 一集分三段
    void Command10Click();  // 一集分四段
    void Command11Click();  // 一集分五段
    void Command12Click();  // 一集分六段
    void Command26Click();  // 处理后数据倒序
    void Command13Click();  // 清空处理后数据
    void Command21Click();  // 复制到粘贴板 (处理前数据)
    void Command22Click();  // 复制到粘贴板 (处理后数据)

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    void build56Tab();
    void buildTudouTab();
    void buildSinaTab();
    void buildYoukuTab();
    void buildTrimTab();
    void buildSegmentsTab();
    void connectHandlers();
    void showTab(int index);
    void collect56Album(bool reverse);
    void collectSina(bool reverse);
    void collectYoukuList(bool reverse);
    void runYoukuGenerator(bool quick);
    // The lines of a Sina or Tudou run into their two boxes, and the hand-off.
    void placePaired(const PairedLines &run, bool inFront, uikit::TextBox *episodes, uikit::TextBox *identifiers);
    void showMessages(const QStringList &texts);
    // Runs a command. While it waits for the network the window paints and takes its
    // close box (no other input); a close gives up every fetch in flight.
    void runCommand(void (Form1::*handler)());
    // The bar's and the counter's values held back during a command, shown.
    void showProgress();
    void join(int n);
    void trim(bool front, bool back);

    Settings m_settings;

    // Outside the tabs.
    QTabWidget *SSTab1;          // the tab control
    QProgressBar *ProgressBar1;  // progress of the per-line generators

    // "５６专辑"
    QLabel *Label56Address;         // "５６专辑："
    uikit::TextBox *Text1;          // album address
    QLabel *LabelFirstExtraction;   // "第一次提取"
    uikit::TextBox *Text2;          // count caption ("共抓取到…个视频")
    QPushButton *Command1;          // "正序"
    QPushButton *Command4;          // "反序"
    uikit::TextBox *Text3;          // episode lines
    QLabel *LabelSecondExtraction;  // "第二次提取"
    QPushButton *Command2;          // "生成"
    uikit::TextBox *Text4;          // flash-key lines
    QPushButton *Command3;          // "清空"

    // "豆单助手"
    QLabel *Label5;          // "豆单地址："
    uikit::TextBox *Text5;   // play-list address
    QPushButton *Command5;   // "提交分析"
    QRadioButton *Option1;   // "正序"
    QRadioButton *Option2;   // "反序"
    QPushButton *Command16;  // "清空"
    uikit::TextBox *Text6;   // episode lines
    uikit::TextBox *Text7;   // identifier lines

    // "新浪博客"
    QLabel *Label6;          // "新浪博客地址："
    uikit::TextBox *Text8;   // album address
    QPushButton *Command6;   // "正序"
    QPushButton *Command7;   // "反序"
    QPushButton *Command17;  // "清空"
    uikit::TextBox *Text9;   // episode lines
    uikit::TextBox *Text10;  // identifier lines

    // "优酷"
    QLabel *Label15;         // "地址："
    uikit::TextBox *Text21;  // play-list address
    QRadioButton *Option3;   // "正"
    QRadioButton *Option4;   // "反"
    QPushButton *Command27;  // "快速"
    QLabel *Label16;         // "单集地址:"
    uikit::TextBox *Text23;  // count caption
    QPushButton *Command20;  // "正序"
    QPushButton *Command23;  // "反序"
    uikit::TextBox *Text22;  // episode lines
    QPushButton *Command24;  // "生成"
    QPushButton *Command28;  // "快速生成"
    QPushButton *Command25;  // "清空"
    QLabel *Label17;         // "真实ID:"
    QLabel *Label18;         // the generators' counter ("3个!")
    uikit::TextBox *Text24;  // identifier lines

    // "去首末"
    QLabel *LabelTrimExample;  // "如：" and a full 56 flash address
    QGroupBox *FramePaste;     // "贴入数据："
    uikit::TextBox *Text16;    // the data to trim
    QPushButton *Command18;    // "去掉数据前"
    QLabel *LabelFrontHint;    // "如上面的例子去掉…"
    uikit::TextBox *Text19;    // front marker
    QPushButton *Command19;    // "去掉数据后"
    QLabel *LabelBackHint;     // "如上面的例子去掉.swf…"
    uikit::TextBox *Text20;    // text to remove
    QPushButton *Command15;    // "同时去首末"
    QLabel *LabelBothHint;     // "填好上面两框后点这里会同时去掉"
    uikit::TextBox *Text17;    // the companion-tool note
    uikit::TextBox *Text18;    // two movie-information sites
    QLabel *LabelInfoSites;    // "几个电影资料比较全的地址："

    // "分集工具"
    QPushButton *Command8;   // "一集分两段"
    QPushButton *Command9;   // "一集分三段"
    QPushButton *Command10;  // "一集分四段"
    QPushButton *Command11;  // "一集分五段"
    QPushButton *Command12;  // "一集分六段"
    QPushButton *Command26;  // "处理后数据倒序"
    QFrame *Line1;           // the rule under the join buttons
    uikit::TextBox *Text11;  // the joiner's status
    QGroupBox *Frame1;       // "处理前数据"
    uikit::TextBox *Text12;  // the hand-off box
    QGroupBox *Frame2;       // "处理后数据"
    uikit::TextBox *Text13;  // the joined lines
    QPushButton *Command13;  // "清空处理后数据"
    QPushButton *Command21;  // "复制到粘贴板" under 处理前数据
    QPushButton *Command22;  // "复制到粘贴板" under 处理后数据

    // Option1..Option4 as one exclusive group across the two tabs.
    QButtonGroup *OptionGroup;

    int m_commandsRunning = 0;  // commands clicked and not yet returned
    // The window was closed while a command ran: the command's fetches give up, it
    // writes nothing more, and the window closes once it has returned.
    bool m_closeAsked = false;
    // The bar's range and value as the command has them, shown by showProgress().
    int m_progressMaximum = 100;
    int m_progressValue = 0;

    template<class W>
    W *place(int tab, W *w, int left, int top, int width = -1, int height = -1);

    QList<QWidget *> m_tabControls[TabCount];
};

}  // namespace clipharvest
