#include "uikit/messagebox.h"

#include "uikit/textbox.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QUrl>

namespace uikit {

namespace {
MessageHook &messageHook()
{
    static MessageHook h;
    return h;
}
ShellOpenHook &shellHook()
{
    static ShellOpenHook h;
    return h;
}
}  // namespace

void setMessageHook(MessageHook hook)
{
    messageHook() = std::move(hook);
}

void showMessage(QWidget *owner, const QString &text, const QString &caption)
{
    if (messageHook()) {
        messageHook()(owner, text, caption);
        return;
    }
    const QString title = caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption;
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, owner);
    box.exec();
}

void setShellOpenHook(ShellOpenHook hook)
{
    shellHook() = std::move(hook);
}

bool shellOpen(const QString &address)
{
    if (shellHook())
        return shellHook()(address);
    return QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

bool setClipboardText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->clear();
    // Beside the plain text, the exact text for our own boxes to paste back.
    clipboard->setMimeData(TextBox::mimeDataFor(text));
    // A clipboard held by another program silently refuses the text.
    return clipboard->text() == text;
}

}  // namespace uikit
