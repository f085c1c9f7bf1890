#include "windowhost.h"

#include "ansi.h"
#include "messagebox.h"

#include <QCoreApplication>

#include <stdexcept>

namespace flv {

void WindowHost::onWindow(const std::function<void(TForm1 &)> &action)
{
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
    if (outcome == Outcome::Failed || m_writeFailed->load())
        throw std::runtime_error("window call failed");
}

void WindowHost::post(std::function<void(TForm1 &)> action)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || m_link->gone.load())
        throw WindowGone{};
    if (m_writeFailed->load())
        throw std::runtime_error("window call failed");
    // Queued calls to the same object run in the order they were made, after every
    // call made before them; a call that arrives after the window went is dropped.
    QMetaObject::invokeMethod(
        app,
        [link = m_link, failed = m_writeFailed, action = std::move(action)] {
            if (link->gone || !link->form)
                return;
            try {
                action(*link->form);
            } catch (...) {
                failed->store(true);
            }
        },
        Qt::QueuedConnection);
}

QByteArray WindowHost::readEdit1()
{
    QByteArray text;
    onWindow([&](TForm1 &f) { text = ToAnsi(f.Edit1->text()); });
    return text;
}

QByteArray WindowHost::readEdit3()
{
    QByteArray text;
    onWindow([&](TForm1 &f) { text = ToAnsi(f.Edit3->text()); });
    return text;
}

void WindowHost::writeEdit1(const QByteArray &text)
{
    post([text](TForm1 &f) { f.Edit1->setText(FromAnsi(text)); });
}

void WindowHost::writeEdit3(const QByteArray &text)
{
    post([text](TForm1 &f) { f.Edit3->setText(FromAnsi(text)); });
}

void WindowHost::clearMemo1()
{
    post([](TForm1 &f) { f.Memo1->clearText(); });
}

void WindowHost::clearMemo2()
{
    post([](TForm1 &f) { f.Memo2->clearText(); });
}

void WindowHost::appendMemo1(const QByteArray &line)
{
    post([line](TForm1 &f) { f.Memo1->appendLine(FromAnsi(line)); });
}

void WindowHost::appendMemo2(const QByteArray &line)
{
    post([line](TForm1 &f) { f.Memo2->appendLine(FromAnsi(line)); });
}

void WindowHost::message(const QString &text, const QString &caption)
{
    onWindow([&](TForm1 &f) { ShowMessage(&f, text, caption); });
}

void WindowHost::giveBackAnalyze()
{
    onWindow([](TForm1 &f) { f.giveBackAnalyze(); });
}

}  // namespace flv
