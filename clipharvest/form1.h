#pragma once
// The window of the collection assistant. Every control is a public member named as
// the control; handlers are public members named after control and event, so a test
// or a driver can click a command by calling its handler and read the boxes.
//
// The controls of every tab are children of the tab control itself, placed from its
// top-left corner (tab row included), and are shown only while their tab is in front.
// The window's Internet transfer control (Inet1) has no visible part: it is the
// inetOpenUrl() fetch of fetch.h.

#include "settings.h"
#include "textbox.h"

#include <QElapsedTimer>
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

class Form1 : public QWidget {
    Q_OBJECT
public:
    // Tab indexes of SSTab1, in order.
    enum Tab {
        Tab56 = 0, TabTudou, TabSina, TabOuou, TabYouku, Tab6Rooms, TabJiuke, TabUU,
        TabTrim, TabSegments, TabCount
    };

    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    ClipSettings settings;

    // Outside the tabs.
    QTabWidget *SSTab1;
    QProgressBar *ProgressBar1;

    // "５６专辑"
    QLabel *Label56Address;          // "５６专辑："
    TextBox *Text1;
    QLabel *LabelFirstExtraction;    // "第一次提取"
    TextBox *Text2;
    QPushButton *Command1;
    QPushButton *Command4;
    TextBox *Text3;
    QLabel *LabelSecondExtraction;   // "第二次提取"
    QPushButton *Command2;
    TextBox *Text4;
    QPushButton *Command3;

    // "豆单助手"
    QLabel *Label5;
    TextBox *Text5;
    QPushButton *Command5;
    QRadioButton *Option1;
    QRadioButton *Option2;
    QPushButton *Command16;
    TextBox *Text6;
    TextBox *Text7;

    // "新浪博客"
    QLabel *Label6;
    TextBox *Text8;
    QPushButton *Command6;
    QPushButton *Command7;
    QPushButton *Command17;
    TextBox *Text9;
    TextBox *Text10;

    // "优酷"
    QLabel *Label15;
    TextBox *Text21;
    QRadioButton *Option3;
    QRadioButton *Option4;
    QPushButton *Command27;
    QLabel *Label16;
    TextBox *Text23;
    QPushButton *Command20;
    QPushButton *Command23;
    TextBox *Text22;
    QPushButton *Command24;
    QPushButton *Command28;
    QPushButton *Command25;
    QLabel *Label17;
    QLabel *Label18;
    TextBox *Text24;

    // "去首末"
    QLabel *LabelTrimExample;        // "如：" and a full 56 flash address
    QGroupBox *FramePaste;           // "贴入数据："
    TextBox *Text16;
    QPushButton *Command18;
    QLabel *LabelFrontHint;
    TextBox *Text19;
    QPushButton *Command19;
    QLabel *LabelBackHint;
    TextBox *Text20;
    QPushButton *Command15;
    QLabel *LabelBothHint;
    TextBox *Text17;
    TextBox *Text18;
    QLabel *LabelInfoSites;          // "几个电影资料比较全的地址："

    // "分集工具"
    QPushButton *Command8;
    QPushButton *Command9;
    QPushButton *Command10;
    QPushButton *Command11;
    QPushButton *Command12;
    QPushButton *Command26;
    QFrame *Line1;
    TextBox *Text11;
    QGroupBox *Frame1;
    TextBox *Text12;
    QGroupBox *Frame2;
    TextBox *Text13;
    QPushButton *Command13;
    QPushButton *Command21;
    QPushButton *Command22;

    // Option1..Option4 as one exclusive group across the two tabs.
    QButtonGroup *OptionGroup;

    // Controls placed on a tab, in creation order.
    QList<QWidget *> tabControls(int tab) const;

    // Progress of the per-line commands: the bar repaints at once, because the
    // window takes no input while a command runs. setProgressValue also resizes
    // Label18 to its caption.
    void setProgressMaximum(int max);
    void setProgressValue(int value);
    // One line of a per-line command is done: the bar (and Label18, when it counts)
    // take the new value and the growing box, the bar and the counter are painted.
    // Painting after every line would cost more than a fetch over a fast link, so
    // they are painted at most every kLinePaintInterval, and always at the last line.
    void lineDone(QWidget *box, int done);
    static constexpr int kLinePaintInterval = 40;  // milliseconds
    // Empties Text12 and sets it to the text (the hand-off to the segment tools).
    void handOff(const QString &text);
    // Sets Label18's caption, sized to its text, and repaints it.
    void setLabel18(const QString &caption);

    // "５６专辑"
    void Command1Click();   // 正序
    void Command4Click();   // 反序
    void Command2Click();   // 生成
    void Command3Click();   // 清空
    // "豆单助手" (defined with the Tudou collector)
    void Command5Click();
    void Command16Click();
    // "新浪博客" (defined with the Sina collector)
    void Command6Click();
    void Command7Click();
    void Command17Click();
    // "优酷" (defined with the Youku collectors)
    void Command20Click();
    void Command23Click();
    void Command27Click();
    void Command24Click();
    void Command28Click();
    void Command25Click();
    // "去首末"
    void Command18Click();
    void Command19Click();
    void Command15Click();
    // "分集工具"
    void Command8Click();
    void Command9Click();
    void Command10Click();
    void Command11Click();
    void Command12Click();
    void Command26Click();
    void Command13Click();
    void Command21Click();
    void Command22Click();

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
    void join(int n);
    void trim(bool front, bool back);

    QElapsedTimer m_sinceLinePaint;
    int m_commandsRunning = 0;  // commands clicked and not yet returned

    template <class W> W *place(int tab, W *w, int left, int top, int width = -1, int height = -1);

    QList<QWidget *> m_tabControls[TabCount];
};
