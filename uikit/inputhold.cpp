#include "uikit/inputhold.h"

#include "uikit/textbox.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QEvent>
#include <QPointer>
#include <QThread>

#include <memory>
#include <vector>

namespace uikit {

namespace {

bool isHeldInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TabletEnterProximity:
    case QEvent::TabletLeaveProximity:
    case QEvent::NativeGesture:
        return true;
    default:
        return false;
    }
}

class InputHold : public QObject {
public:
    // One per application, gone with it (and with it whatever is still held).
    static InputHold *instance()
    {
        static QPointer<InputHold> hold;
        if (!hold && QCoreApplication::instance())
            hold = new InputHold(QCoreApplication::instance());
        return hold;
    }

    explicit InputHold(QObject *parent) : QObject(parent) {}

    void process()
    {
        QCoreApplication *app = QCoreApplication::instance();
        if (m_depth++ == 0) {
            m_loopLevel = QThread::currentThread()->loopLevel();
            app->installEventFilter(this);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (--m_depth == 0)
            app->removeEventFilter(this);
    }

    void release()
    {
        // Input handed on may run a command that waits and holds input again; that
        // input comes after what is handed on here.
        std::vector<Held> held = std::move(m_held);
        m_held.clear();
        for (size_t i = 0; i < held.size(); ++i) {
            if (held[i].receiver)
                QCoreApplication::sendEvent(held[i].receiver, held[i].event.get());
        }
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        // A modal loop opened by an event meanwhile takes its input as usual.
        if (m_depth == 0 || QThread::currentThread()->loopLevel() != m_loopLevel)
            return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::InputMethod) {
            // An input method commits to the focus widget, not to its window.
            m_held.push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
            return true;
        }
        // The window system's input reaches a window first, which hands it on.
        if (!receiver->isWindowType() || !event->spontaneous())
            return false;
        switch (type) {
        case QEvent::ShortcutOverride:
            // No shortcut acts now; the key press that follows is held, and meets the
            // shortcuts when it is handed on.
            event->accept();
            return true;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            drop->setDropAction(Qt::IgnoreAction);
            drop->ignore();
            return true;
        }
        default:
            break;
        }
        if (!isHeldInput(type))
            return false;
        m_held.push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
        return true;
    }

private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };
    std::vector<Held> m_held;
    int m_depth = 0;
    int m_loopLevel = 0;
};

}  // namespace

void processEventsHoldingInput()
{
    // The boxes take what a run appended before the window paints here: a paint
    // amid the wait shows text that was there when the wait began.
    TextBox::showAllAppended();
    if (InputHold *hold = InputHold::instance())
        hold->process();
}

void releaseHeldInput()
{
    if (InputHold *hold = InputHold::instance())
        hold->release();
}

}  // namespace uikit
