#pragma once
// Every message box and every shell open of the three windows goes through these,
// so that a test can answer for the user.

#include <QString>

#include <functional>

class QWidget;

namespace uikit {

// A modal box owned by owner with the caption, the text and an OK button. An empty
// caption takes the program's display name.
void showMessage(QWidget *owner, const QString &text, const QString &caption = QString());

// While a hook is set, boxes are handed to it instead of being shown.
using MessageHook = std::function<void(QWidget *owner, const QString &text, const QString &caption)>;
void setMessageHook(MessageHook hook);

// Opens an address in the user's browser; false when the desktop refused.
bool shellOpen(const QString &address);
using ShellOpenHook = std::function<bool(const QString &address)>;
void setShellOpenHook(ShellOpenHook hook);

// Empties the clipboard and puts the text on it as plain text (and as the exact text
// our boxes paste, TextBox::exactTextFormat()). False when the clipboard did not take it.
bool setClipboardText(const QString &text);

}  // namespace uikit
