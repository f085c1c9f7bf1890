/*
 * Message boxes go to one process-wide hook while it is set, and otherwise to a modal box that
 * blocks the caller until it is closed.
 */
#include "messagebox.h"

#include <QMessageBox>

namespace flv {

namespace {
MessageHook &hook()
{
    static MessageHook h;
    return h;
}
}  // namespace

void SetMessageHook(MessageHook h)
{
    hook() = std::move(h);
}

void ShowMessage(QWidget *owner, const QString &text, const QString &caption)
{
    if (hook()) {
        hook()(owner, text, caption);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
    box.exec();
}

}  // namespace flv
