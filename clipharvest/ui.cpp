/*
 * Routes messages to a box or to the single hook that messageHook() shares by reference, and fills
 * the clipboard with a read-back check.
 */
#include "ui.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>

std::function<void(const QString &)> &messageHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

void showMessage(QWidget *parent, const QString &text)
{
    // An empty hook tests false, which leads to the real box.
    if (messageHook()) {
        messageHook()(text);
        return;
    }
    QMessageBox::information(parent, QGuiApplication::applicationDisplayName(), text);
}

bool setClipboardText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->clear();
    clipboard->setText(text);
    // A clipboard held by another program silently refuses the text.
    return clipboard->text() == text;
}
