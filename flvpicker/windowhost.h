#pragma once
// The analyzer's view of the window, used on the worker thread. Every call is carried
// out on the window's thread while the worker waits. Once the window is gone, every
// call throws WindowGone instead, so the run ends without touching it.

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
    void onWindow(const std::function<void(TForm1 &)> &action);

    std::shared_ptr<RunLink> m_link;
};

}  // namespace flv
