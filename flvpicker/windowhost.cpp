#include "flvpicker/windowhost.h"

#include "flvpicker/ansi.h"
#include "uikit/messagebox.h"

#include <QCoreApplication>

#include <stdexcept>

namespace flvpicker {

void WindowHost::checkLink() const
{
    if (m_link->closed.load())
        throw WindowGone{};
    if (m_link->callFailed.load())
        throw std::runtime_error("window call failed");
}

void WindowHost::toWindow(std::function<void(TForm1 &)> action)
{
    checkLink();
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        throw WindowGone{};
    QMetaObject::invokeMethod(
        app,
        [link = m_link, action = std::move(action)] {
            if (link->gone || !link->form || link->callFailed.load())
                return;
            try {
                action(*link->form);
            } catch (...) {
                link->callFailed.store(true);
            }
        },
        Qt::QueuedConnection);
}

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
    toWindow([text](TForm1 &f) { f.addressEdit->setText(fromGbk(text)); });
}

void WindowHost::writePageCount(const QByteArray &text)
{
    toWindow([text](TForm1 &f) { f.pageCountEdit->setText(fromGbk(text)); });
}

void WindowHost::clearTitles()
{
    toWindow([](TForm1 &f) { f.titlesBox->clearText(); });
}

void WindowHost::clearEpisodeLines()
{
    toWindow([](TForm1 &f) { f.episodeLinesBox->clearText(); });
}

void WindowHost::appendTitle(const QByteArray &line)
{
    toWindow([line](TForm1 &f) { f.titlesBox->appendLine(fromGbk(line)); });
}

void WindowHost::appendEpisodeLine(const QByteArray &line)
{
    toWindow([line](TForm1 &f) { f.episodeLinesBox->appendLine(fromGbk(line)); });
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
