#pragma once
// The analyzer's view of the window, used on the worker thread. Every call is carried
// out on the window's thread, in the order the analyzer makes them. Reads, message
// boxes and giving the Analyze button back wait until they are done, and so until
// everything before them is done; writes (clearing, appending, setting a box) are
// handed over without waiting, so that a run is not paced by thread hand-overs
// between its fetches. Once the window is gone, every call throws WindowGone instead,
// so the run ends without touching it.

#include "host.h"
#include "tform1.h"

#include <functional>
#include <memory>

namespace flv {

class WindowHost final : public Host {
public:
    explicit WindowHost(std::shared_ptr<RunLink> link) : m_link(std::move(link)) {}

    QByteArray readEdit1() override;
    QByteArray readEdit3() override;
    void writeEdit1(const QByteArray &text) override;
    void writeEdit3(const QByteArray &text) override;
    void clearMemo1() override;
    void clearMemo2() override;
    void appendMemo1(const QByteArray &line) override;
    void appendMemo2(const QByteArray &line) override;
    void message(const QString &text, const QString &caption) override;
    void giveBackAnalyze() override;

private:
    // Runs the action on the window's thread and waits for it.
    void onWindow(const std::function<void(TForm1 &)> &action);
    // Hands the action to the window's thread; it must hold copies of what it uses.
    void post(std::function<void(TForm1 &)> action);

    std::shared_ptr<RunLink> m_link;
    // Set on the window's thread when a handed-over write failed; the next waiting
    // call reports it as a fault of the run.
    std::shared_ptr<std::atomic<bool>> m_writeFailed = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace flv
