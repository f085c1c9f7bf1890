#include "flvpicker/windowhost.h"

#include "flvpicker/ansi.h"
#include "uikit/messagebox.h"

#include <QCoreApplication>

#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace flvpicker {

// The actions handed over and not yet carried out, in order; a call to empty it is
// on its way whenever it is not empty.
struct WindowHost::HandOver {
    std::mutex mutex;
    std::vector<std::pair<Handed, QByteArray>> actions;
};

WindowHost::WindowHost(std::shared_ptr<RunLink> link)
    : m_link(std::move(link)), m_handOver(std::make_shared<HandOver>())
{
}

// closed is tested first, so a run whose window is closed ends with WindowGone even when a call
// has failed too.
void WindowHost::checkLink() const
{
    if (m_link->closed.load())
        throw WindowGone{};
    if (m_link->callFailed.load())
        throw std::runtime_error("window call failed");
}

void WindowHost::toWindow(Handed action, const QByteArray &text)
{
    checkLink();
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        throw WindowGone{};
    {
        const std::lock_guard lock(m_handOver->mutex);
        m_handOver->actions.emplace_back(action, text);
        if (m_handOver->actions.size() > 1)
            return;  // the call on its way takes this one along
    }
    QMetaObject::invokeMethod(
        app,
        [link = m_link, handOver = m_handOver] {
            std::vector<std::pair<Handed, QByteArray>> actions;
            {
                const std::lock_guard lock(handOver->mutex);
                actions.swap(handOver->actions);
            }
            for (const auto &[handed, handedText] : actions) {
                if (link->gone || !link->form || link->callFailed.load())
                    return;
                try {
                    handed(*link->form, handedText);
                } catch (...) {
                    link->callFailed.store(true);
                }
            }
            // The emptied queue goes back with its room, so that the worker's next
            // hand-over allocates nothing; a queue filled meanwhile has its call on
            // the way and stays.
            actions.clear();
            const std::lock_guard lock(handOver->mutex);
            if (handOver->actions.empty())
                handOver->actions.swap(actions);
        },
        Qt::QueuedConnection);
}

// Must be called off the window's thread, where a blocking queued call would deadlock. The wait is
// also what lets the lambda capture locals by reference.
void WindowHost::onWindow(const std::function<void(TForm1 &)> &action)
{
    checkLink();
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        throw WindowGone{};
    enum class Outcome { Gone, Done, Failed } outcome = Outcome::Gone;
    // If the application drops the call (its window thread is ending), the waiting
    // worker is released with outcome Gone.
    QMetaObject::invokeMethod(
        app,
        [&] {
            if (m_link->gone || !m_link->form)
                return;
            try {
                action(*m_link->form);
                outcome = Outcome::Done;
            } catch (...) {
                outcome = Outcome::Failed;
            }
        },
        Qt::BlockingQueuedConnection);
    if (outcome == Outcome::Gone)
        throw WindowGone{};
    checkLink();  // a call handed over before this one failed
    if (outcome == Outcome::Failed)
        throw std::runtime_error("window call failed");
}

QByteArray WindowHost::readAddress()
{
    QByteArray text;
    onWindow([&](TForm1 &f) { text = toGbk(f.addressEdit->text()); });
    return text;
}

QByteArray WindowHost::readPageCount()
{
    QByteArray text;
    onWindow([&](TForm1 &f) { text = toGbk(f.pageCountEdit->text()); });
    return text;
}

void WindowHost::writeAddress(const QByteArray &text)
{
    toWindow([](TForm1 &f, const QByteArray &t) { f.addressEdit->setText(fromGbk(t)); }, text);
}

void WindowHost::writePageCount(const QByteArray &text)
{
    toWindow([](TForm1 &f, const QByteArray &t) { f.pageCountEdit->setText(fromGbk(t)); }, text);
}

void WindowHost::clearTitles()
{
    toWindow([](TForm1 &f, const QByteArray &) { f.titlesBox->clearText(); });
}

void WindowHost::clearEpisodeLines()
{
    toWindow([](TForm1 &f, const QByteArray &) { f.episodeLinesBox->clearText(); });
}

void WindowHost::appendTitle(const QByteArray &line)
{
    toWindow([](TForm1 &f, const QByteArray &l) { f.titlesBox->appendLine(fromGbk(l)); }, line);
}

void WindowHost::appendEpisodeLine(const QByteArray &line)
{
    toWindow([](TForm1 &f, const QByteArray &l) { f.episodeLinesBox->appendLine(fromGbk(l)); }, line);
}

void WindowHost::message(const QString &text, const QString &caption)
{
    onWindow([&](TForm1 &f) { uikit::showMessage(&f, text, caption); });
}

void WindowHost::giveBackAnalyze()
{
    onWindow([](TForm1 &f) { f.giveBackAnalyze(); });
}

}  // namespace flvpicker
