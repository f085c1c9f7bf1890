#pragma once
// The analyzer's view of the window, used on the worker thread: the one place where
// the core's roles meet the window's boxes. Every call is carried
// out on the window's thread while the worker waits. Once the window is gone, every
// call throws WindowGone instead, so the run ends without touching it.

#include "flvpicker/host.h"
#include "flvpicker/tform1.h"

#include <functional>
#include <memory>

namespace flv {

class WindowHost final : public Host {
public:
    explicit WindowHost(std::shared_ptr<RunLink> link) : m_link(std::move(link)) {}

    QByteArray readAddress() override;
    QByteArray readPageCount() override;
    void writeAddress(const QByteArray &text) override;
    void writePageCount(const QByteArray &text) override;
    void clearTitles() override;
    void clearEpisodeLines() override;
    void appendTitle(const QByteArray &line) override;
    void appendEpisodeLine(const QByteArray &line) override;
    void message(const QString &text, const QString &caption) override;

    // The worker's last call: the Analyze button back to Ready.
    void giveBackAnalyze();

private:
    void onWindow(const std::function<void(TForm1 &)> &action);

    std::shared_ptr<RunLink> m_link;
};

}  // namespace flv
