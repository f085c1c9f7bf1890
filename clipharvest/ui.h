#pragma once
// The window's two small platform seams: the modal message box and the clipboard.

#include <QString>

#include <functional>

class QWidget;

// A modal information box with the text, or, when messageHook() is set, a call of
// the hook instead (tests answer message boxes this way).
void showMessage(QWidget *parent, const QString &text);
std::function<void(const QString &)> &messageHook();

// Empties the clipboard and puts the text on it as plain text. False when the
// clipboard did not take it.
bool setClipboardText(const QString &text);
