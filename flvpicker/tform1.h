#pragma once
// The window of the FLV assistant: the site selector, the Analyze button that runs
// one site analyzer on a worker thread, the two lists and the list tools.

#include "httpclient.h"
#include "memobox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <memory>

class TForm1;

namespace flv {
// What a run's worker shares with the window. Touched on the window's thread only;
// the worker merely holds it, so that it can tell that the window is gone.
struct RunLink {
    QPointer<TForm1> form;
    bool gone = false;
};
// Number of runs whose worker has not ended yet, over all windows of the process.
int ActiveRuns();
}  // namespace flv

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Controls in the order the window declares them.
    flv::MemoBox *Memo1;
    flv::MemoBox *Memo2;
    QPushButton *Button1;
    QLineEdit *Edit1;
    std::shared_ptr<flv::HttpClient> IdHTTP1;
    std::shared_ptr<flv::HttpClient> IdHTTP2;
    QLabel *Label1;
    QRadioButton *RadioButton1;
    QRadioButton *RadioButton2;
    QLineEdit *Edit2;
    QLabel *Label2;
    QLineEdit *Edit3;
    QLabel *Label3;
    QPushButton *Button2;
    QPushButton *Button3;
    QPushButton *Button4;
    QLabel *Label4;
    QLineEdit *Edit4;
    QLineEdit *Edit5;
    QLabel *Label5;
    QPushButton *Button5;
    QPushButton *Button6;
    flv::MemoBox *Memo3;
    QRadioButton *RadioButton3;
    QPushButton *Button7;
    QRadioButton *RadioButton4;
    flv::MemoBox *Memo4;
    QRadioButton *RadioButton5;
    QPushButton *Button8;
    QRadioButton *RadioButton6;
    QRadioButton *RadioButton7;

    // 0 until a site is chosen, then 1 to 7.
    int siteNumber() const { return m_site; }
    // The Analyze button is Running from its click until the run gives it back.
    bool isRunning() const { return !Button1->isEnabled(); }

    static const char16_t kReadyCaption[];    // "开   始   分   析"
    static const char16_t kRunningCaption[];  // "正在采集,请慢慢等候.."

    // Called on the window's thread when a run gives the Analyze button back.
    void giveBackAnalyze();

signals:
    // The Analyze button is Ready again after a run.
    void analyzeReady();

public slots:
    void RadioButton1Click();
    void RadioButton2Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void RadioButton3Click();
    void Button7Click();
    void RadioButton4Click();
    void RadioButton5Click();
    void Button8Click();
    void RadioButton6Click();
    void RadioButton7Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void selectSite(int site);
    void startRun(int site);

    int m_site = 0;
    std::shared_ptr<flv::RunLink> m_link;
};
