#pragma once
// The window of the collection assistant. The controls are private members named for
// their role, and carry their designer names as objectName (the table above the
// members): tests, the tour and the benchmarks reach them with uikit::control(). Each command maps its boxes to a
// collector's roles in one place: read the boxes, call the collector, write the boxes.
//
// The controls of every tab are children of the tab control itself, placed from its
// top-left corner (tab row included), and are shown only while their tab is in front.
// The window's Internet transfer control (Inet1) has no visible part: each command
// that fetches makes one for its run (CommandFetcher), read as fetchAsDocument() reads a
// document.

#include "clipharvest/collected.h"
#include "clipharvest/sites.h"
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
    // Tab indexes of tabs, in order.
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
    void setCounterCaption(const QString &caption);

    // "５６专辑"
    void collect56Forward();   // 正序
    void collect56Reverse();   // 反序
    void generateFlashKeys();  // 生成
    void clear56();            // 清空
    // "豆单助手" (defined with the Tudou collector)
    void collectTudou();  // 提交分析
    void clearTudou();    // 清空
    // "新浪博客" (defined with the Sina collector)
    void collectSinaForward();  // 正序
    void collectSinaReverse();  // 反序
    void clearSina();           // 清空
    // "优酷" (defined with the Youku collectors)
    void collectYoukuForward();    // 正序
    void collectYoukuReverse();    // 反序
    void collectYoukuFeed();       // 快速
    void generateYoukuIds();       // 生成
    void quickGenerateYoukuIds();  // 快速生成
    void clearYouku();             // 清空
    // "去首末"
    void trimFront();  // 去掉数据前
    void trimBack();   // 去掉数据后
    void trimBoth();   // 同时去首末
    // "分集工具"
    void joinTwo();        // 一集分两段
    void joinThree();      // 一集分三段
    void joinFour();       // 一集分四段
    void joinFive();       // 一集分五段
    void joinSix();        // 一集分六段
    void reverseJoined();  // 处理后数据倒序
    void clearJoined();    // 清空处理后数据
    void copyHandOff();    // 复制到粘贴板 (处理前数据)
    void copyJoined();     // 复制到粘贴板 (处理后数据)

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
    // A collector of the table of sites, with this window's settings.
    SiteRun runSite(SiteKey key, webreq::Fetcher &fetcher, const QString &input, Order order, Host &host);
    SiteRun runSite(SiteKey key, webreq::Fetcher &fetcher, const QString &input, Order order);
    void collect56Album(bool reverse);
    void collectSina(bool reverse);
    void collectYoukuList(bool reverse);
    void runYoukuGenerator(bool quick);
    // The lines of a Sina or Tudou run into their two boxes, and the hand-off.
    void placePaired(const SiteRun &run, bool inFront, uikit::TextBox *episodes, uikit::TextBox *identifiers);
    void showMessages(const QStringList &texts);
    // Runs a command. While it waits for the network the window paints and takes its
    // close box (no other input); a close gives up every fetch in flight.
    void runCommand(void (Form1::*handler)());
    // The bar's and the counter's values held back during a command, shown.
    void showProgress();
    void join(int n);
    void trim(bool front, bool back);

    Settings m_settings;

    // The controls. Each carries its designer name as objectName, which the tests, the
    // tour and the benchmarks find it by (uikit::control(window, "Text13")); the designer
    // names appear in the code only as those objectName strings and in this table.
    //
    //   designer name            member                    caption or what it holds
    //   (outside the tabs)
    //     SSTab1                 tabs                      the tab control
    //     ProgressBar1           progressBar               progress of the per-line generators
    //   "５６专辑"
    //     Label56Address         album56Label              ５６专辑：
    //     Text1                  album56AddressBox         album address
    //     LabelFirstExtraction   firstExtractionLabel      第一次提取
    //     Text2                  album56CountBox           count caption (共抓取到…个视频)
    //     Command1               album56ForwardButton      正序
    //     Command4               album56ReverseButton      反序
    //     Text3                  album56LinesBox           episode lines
    //     LabelSecondExtraction  secondExtractionLabel     第二次提取
    //     Command2               flashKeysButton           生成
    //     Text4                  flashKeysBox              flash-key lines
    //     Command3               album56ClearButton        清空
    //   "豆单助手"
    //     Label5                 tudouAddressLabel         豆单地址：
    //     Text5                  tudouAddressBox           play-list address
    //     Command5               tudouCollectButton        提交分析
    //     Option1                tudouForwardOption        正序
    //     Option2                tudouReverseOption        反序
    //     Command16              tudouClearButton          清空
    //     Text6                  tudouLinesBox             episode lines
    //     Text7                  tudouIdsBox               identifier lines
    //   "新浪博客"
    //     Label6                 sinaAddressLabel          新浪博客地址：
    //     Text8                  sinaAddressBox            album address
    //     Command6               sinaForwardButton         正序
    //     Command7               sinaReverseButton         反序
    //     Command17              sinaClearButton           清空
    //     Text9                  sinaLinesBox              episode lines
    //     Text10                 sinaIdsBox                identifier lines
    //   "优酷"
    //     Label15                youkuAddressLabel         地址：
    //     Text21                 youkuAddressBox           play-list address
    //     Option3                youkuFeedForwardOption    正
    //     Option4                youkuFeedReverseOption    反
    //     Command27              youkuFeedButton           快速
    //     Label16                youkuLinesLabel           单集地址:
    //     Text23                 youkuCountBox             count caption
    //     Command20              youkuForwardButton        正序
    //     Command23              youkuReverseButton        反序
    //     Text22                 youkuLinesBox             episode lines
    //     Command24              youkuGenerateButton       生成
    //     Command28              youkuQuickGenerateButton  快速生成
    //     Command25              youkuClearButton          清空
    //     Label17                youkuIdsLabel             真实ID:
    //     Label18                generatorCounterLabel     the generators' counter (3个!)
    //     Text24                 youkuIdsBox               identifier lines
    //   "去首末"
    //     LabelTrimExample       trimExampleLabel          如： and a full 56 flash address
    //     FramePaste             trimPasteFrame            贴入数据：
    //     Text16                 trimBox                   the data to trim
    //     Command18              trimFrontButton           去掉数据前
    //     LabelFrontHint         trimFrontHint             如上面的例子去掉…
    //     Text19                 frontMarkerBox            front marker
    //     Command19              trimBackButton            去掉数据后
    //     LabelBackHint          trimBackHint              如上面的例子去掉.swf…
    //     Text20                 removalBox                text to remove
    //     Command15              trimBothButton            同时去首末
    //     LabelBothHint          trimBothHint              填好上面两框后点这里会同时去掉
    //     Text17                 companionNoteBox          the companion-tool note
    //     Text18                 infoSitesBox              two movie-information sites
    //     LabelInfoSites         infoSitesLabel            几个电影资料比较全的地址：
    //   "分集工具"
    //     Command8               joinTwoButton             一集分两段
    //     Command9               joinThreeButton           一集分三段
    //     Command10              joinFourButton            一集分四段
    //     Command11              joinFiveButton            一集分五段
    //     Command12              joinSixButton             一集分六段
    //     Command26              reverseJoinedButton       处理后数据倒序
    //     Line1                  joinRule                  the rule under the join buttons
    //     Text11                 joinStatusBox             the joiner's status
    //     Frame1                 handOffFrame              处理前数据
    //     Text12                 handOffBox                the hand-off box
    //     Frame2                 joinedFrame               处理后数据
    //     Text13                 joinedBox                 the joined lines
    //     Command13              clearJoinedButton         清空处理后数据
    //     Command21              copyHandOffButton         复制到粘贴板 (处理前数据)
    //     Command22              copyJoinedButton          复制到粘贴板 (处理后数据)
    //   (no tab)
    //     OptionGroup            orderOptions              Option1..Option4 as one exclusive group

    // Outside the tabs
    QTabWidget *tabs = nullptr;
    QProgressBar *progressBar = nullptr;

    // "５６专辑"
    QLabel *album56Label = nullptr;
    uikit::TextBox *album56AddressBox = nullptr;
    QLabel *firstExtractionLabel = nullptr;
    uikit::TextBox *album56CountBox = nullptr;
    QPushButton *album56ForwardButton = nullptr;
    QPushButton *album56ReverseButton = nullptr;
    uikit::TextBox *album56LinesBox = nullptr;
    QLabel *secondExtractionLabel = nullptr;
    QPushButton *flashKeysButton = nullptr;
    uikit::TextBox *flashKeysBox = nullptr;
    QPushButton *album56ClearButton = nullptr;

    // "豆单助手"
    QLabel *tudouAddressLabel = nullptr;
    uikit::TextBox *tudouAddressBox = nullptr;
    QPushButton *tudouCollectButton = nullptr;
    QRadioButton *tudouForwardOption = nullptr;
    QRadioButton *tudouReverseOption = nullptr;
    QPushButton *tudouClearButton = nullptr;
    uikit::TextBox *tudouLinesBox = nullptr;
    uikit::TextBox *tudouIdsBox = nullptr;

    // "新浪博客"
    QLabel *sinaAddressLabel = nullptr;
    uikit::TextBox *sinaAddressBox = nullptr;
    QPushButton *sinaForwardButton = nullptr;
    QPushButton *sinaReverseButton = nullptr;
    QPushButton *sinaClearButton = nullptr;
    uikit::TextBox *sinaLinesBox = nullptr;
    uikit::TextBox *sinaIdsBox = nullptr;

    // "优酷"
    QLabel *youkuAddressLabel = nullptr;
    uikit::TextBox *youkuAddressBox = nullptr;
    QRadioButton *youkuFeedForwardOption = nullptr;
    QRadioButton *youkuFeedReverseOption = nullptr;
    QPushButton *youkuFeedButton = nullptr;
    QLabel *youkuLinesLabel = nullptr;
    uikit::TextBox *youkuCountBox = nullptr;
    QPushButton *youkuForwardButton = nullptr;
    QPushButton *youkuReverseButton = nullptr;
    uikit::TextBox *youkuLinesBox = nullptr;
    QPushButton *youkuGenerateButton = nullptr;
    QPushButton *youkuQuickGenerateButton = nullptr;
    QPushButton *youkuClearButton = nullptr;
    QLabel *youkuIdsLabel = nullptr;
    QLabel *generatorCounterLabel = nullptr;
    uikit::TextBox *youkuIdsBox = nullptr;

    // "去首末"
    QLabel *trimExampleLabel = nullptr;
    QGroupBox *trimPasteFrame = nullptr;
    uikit::TextBox *trimBox = nullptr;
    QPushButton *trimFrontButton = nullptr;
    QLabel *trimFrontHint = nullptr;
    uikit::TextBox *frontMarkerBox = nullptr;
    QPushButton *trimBackButton = nullptr;
    QLabel *trimBackHint = nullptr;
    uikit::TextBox *removalBox = nullptr;
    QPushButton *trimBothButton = nullptr;
    QLabel *trimBothHint = nullptr;
    uikit::TextBox *companionNoteBox = nullptr;
    uikit::TextBox *infoSitesBox = nullptr;
    QLabel *infoSitesLabel = nullptr;

    // "分集工具"
    QPushButton *joinTwoButton = nullptr;
    QPushButton *joinThreeButton = nullptr;
    QPushButton *joinFourButton = nullptr;
    QPushButton *joinFiveButton = nullptr;
    QPushButton *joinSixButton = nullptr;
    QPushButton *reverseJoinedButton = nullptr;
    QFrame *joinRule = nullptr;
    uikit::TextBox *joinStatusBox = nullptr;
    QGroupBox *handOffFrame = nullptr;
    uikit::TextBox *handOffBox = nullptr;
    QGroupBox *joinedFrame = nullptr;
    uikit::TextBox *joinedBox = nullptr;
    QPushButton *clearJoinedButton = nullptr;
    QPushButton *copyHandOffButton = nullptr;
    QPushButton *copyJoinedButton = nullptr;

    // The order options of 豆单助手 and 优酷 as one exclusive group
    QButtonGroup *orderOptions = nullptr;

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
