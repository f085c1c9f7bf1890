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
int ActiveRuns();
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
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();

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

    // Controls in the order the window declares them; tests reach them by their
    // designer name (uikit::control).
    uikit::TextBox *Memo1;                           // title list
    uikit::TextBox *Memo2;                           // episode-line list
    QPushButton *Button1;                            // "开   始   分   析": Analyze
    QLineEdit *Edit1;                                // address box
    std::shared_ptr<flvpicker::HttpClient> IdHTTP1;  // fetches list pages and feeds
    std::shared_ptr<flvpicker::HttpClient> IdHTTP2;  // fetches episode pages
    QLabel *Label1;                                  // "专辑地址:"
    // RadioButton1 to RadioButton7, captioned from the site table, in its order.
    QList<QRadioButton *> siteButtons;
    QLineEdit *Edit2;       // text to delete
    QLabel *Label2;         // "需要删除的字符:"
    QLineEdit *Edit3;       // page-count box
    QLabel *Label3;         // "需要采集多少页?:"
    QPushButton *Button2;   // "删  除"
    QPushButton *Button3;   // "清除所有空格"
    QPushButton *Button4;   // "只清除两边空格"
    QLabel *Label4;         // "文字替换"
    QLineEdit *Edit4;       // text to find
    QLineEdit *Edit5;       // replacement text
    QLabel *Label5;         // "替换成?"
    QPushButton *Button5;   // "开始替换"
    QPushButton *Button6;   // "倒序排列"
    uikit::TextBox *Memo3;  // hidden work buffer of the reversal
    QPushButton *Button7;   // "复   制"
    uikit::TextBox *Memo4;  // greeting
    QPushButton *Button8;   // "退      出"

    std::optional<flvpicker::SiteId> m_site;
    std::shared_ptr<flvpicker::RunLink> m_link;
};
