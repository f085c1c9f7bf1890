#pragma once
// The window of the FLV assistant: the site selector, the Analyze button that runs
// one site analyzer on a worker thread, the two lists and the list tools.

#include "flvpicker/httpclient.h"
#include "flvpicker/sites.h"
#include "uikit/textbox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>

class TForm1;

namespace flvpicker {
// What a run's worker shares with the window. form and gone are touched on the
// window's thread only; closed and callFailed are read by the worker too, so that it
// can give up its fetches at once and stop handing the window work it cannot use.
struct RunLink {
    QPointer<TForm1> form;
    bool gone = false;
    std::atomic<bool> closed{false};      // the window was closed or destroyed
    std::atomic<bool> callFailed{false};  // a call carried to the window threw
};
// Number of runs whose worker has not ended yet, over all windows of the process.
int activeRuns();
class WindowHost;
}  // namespace flvpicker

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // None until a site is chosen.
    std::optional<flvpicker::SiteId> site() const { return m_site; }
    // The Analyze button is Running from its click until the run's worker ends.
    bool isRunning() const;

    // The area inside the window's frame.
    static constexpr int kClientWidth = 786;
    static constexpr int kClientHeight = 586;

    static const char16_t kReadyCaption[];    // "开   始   分   析"
    static const char16_t kRunningCaption[];  // "正在采集,请慢慢等候.."

signals:
    // The Analyze button is Ready again after a run.
    void analyzeReady();

public slots:
    void analyzeClicked();       // Button1Click
    void deleteClicked();        // Button2Click
    void removeSpacesClicked();  // Button3Click
    void trimClicked();          // Button4Click
    void replaceClicked();       // Button5Click
    void reverseClicked();       // Button6Click
    void copyClicked();          // Button7Click
    void exitClicked();          // Button8Click

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    friend class flvpicker::WindowHost;

    void selectSite(flvpicker::SiteId site);
    void startRun(flvpicker::SiteId site);
    // The two clients for a run with these network settings: the window's own, so
    // that their cookies last as long as the window, unless the settings changed.
    void settleClients(const webreq::NetworkSettings &network);
    // Back to Ready once the run's worker is done, however it ended.
    void giveBackAnalyze();

    // The controls, in the order the window declares them. Each keeps its designer
    // name as its objectName, by which tests, the tour and the benchmarks find it
    // (uikit::control):
    //
    //   designer name   member             caption or role
    //   Memo1           titlesBox          the title list
    //   Memo2           episodeLinesBox    the episode-line list
    //   Button1         analyzeButton      "开   始   分   析" (kReadyCaption)
    //   Edit1           addressEdit        the album's address
    //   IdHTTP1         listClient         fetches list pages and feeds
    //   IdHTTP2         episodeClient      fetches episode pages
    //   Label1          addressLabel       "专辑地址:"
    //   RadioButton1-7  siteButtons[0-6]   the site table's captions, "优酷网" to "偶偶网"
    //   Edit2           deleteEdit         the text to delete
    //   Label2          deleteLabel        "需要删除的字符:"
    //   Edit3           pageCountEdit      the page count
    //   Label3          pageCountLabel     "需要采集多少页?:"
    //   Button2         deleteButton       "删  除"
    //   Button3         removeSpacesButton "清除所有空格"
    //   Button4         trimButton         "只清除两边空格"
    //   Label4          findLabel          "文字替换"
    //   Edit4           findEdit           the text to find
    //   Edit5           replaceWithEdit    the replacement text
    //   Label5          replaceWithLabel   "替换成?"
    //   Button5         replaceButton      "开始替换"
    //   Button6         reverseButton      "倒序排列"
    //   Memo3           reverseBuffer      the reversal's hidden work buffer
    //   Button7         copyButton         "复   制"
    //   Memo4           greetingBox        the greeting
    //   Button8         exitButton         "退      出"
    uikit::TextBox *titlesBox;
    uikit::TextBox *episodeLinesBox;
    QPushButton *analyzeButton;
    QLineEdit *addressEdit;
    std::shared_ptr<flvpicker::HttpClient> listClient;
    std::shared_ptr<flvpicker::HttpClient> episodeClient;
    QLabel *addressLabel;
    QList<QRadioButton *> siteButtons;  // in the site table's order
    QLineEdit *deleteEdit;
    QLabel *deleteLabel;
    QLineEdit *pageCountEdit;
    QLabel *pageCountLabel;
    QPushButton *deleteButton;
    QPushButton *removeSpacesButton;
    QPushButton *trimButton;
    QLabel *findLabel;
    QLineEdit *findEdit;
    QLineEdit *replaceWithEdit;
    QLabel *replaceWithLabel;
    QPushButton *replaceButton;
    QPushButton *reverseButton;
    uikit::TextBox *reverseBuffer;
    QPushButton *copyButton;
    uikit::TextBox *greetingBox;
    QPushButton *exitButton;

    std::optional<flvpicker::SiteId> m_site;
    std::shared_ptr<flvpicker::RunLink> m_link;
};
