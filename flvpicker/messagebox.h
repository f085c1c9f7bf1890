#pragma once
// Every message box of the program goes through ShowMessage, so that a test can take
// the boxes instead of a person.

#include <QString>

#include <functional>

class QWidget;

namespace flv {

// A modal box owned by owner, with the caption, the text and an OK button.
void ShowMessage(QWidget *owner, const QString &text, const QString &caption);

// While a hook is set, boxes are handed to it instead of being shown; it answers
// for the user (every box has OK only). An empty hook shows boxes again.
using MessageHook = std::function<void(QWidget *owner, const QString &text, const QString &caption)>;
void SetMessageHook(MessageHook hook);

}  // namespace flv
