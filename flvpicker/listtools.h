#pragma once
// The list tools that edit the episode-line list. They work on the text exactly as
// the box holds it, in whole characters, so that a character outside code page 936
// that the user pasted is kept. A line is what collect::splitLines (collect/lines.h)
// makes of the text: up to a line break (CR LF, a lone CR or a lone LF), a break at the
// very end starting no further, empty, line. The tools keep every line's own break when they write it back.

#include <QString>
#include <QStringList>

#include <functional>

namespace flvpicker {

// replaceEvery on whole characters: letter case ignored, left to right, no
// overlap, inserted text not searched again, never starting inside a surrogate pair.
QString replaceEveryInText(const QString &text, const QString &oldText, const QString &newText);

QString mapLines(const QString &text, const std::function<QString(const QString &)> &change);

QString deleteInLines(const QString &text, const QString &what);                           // "删  除"
QString removeAllSpaces(const QString &text);                                              // "清除所有空格"
QString trimLines(const QString &text);                                                    // "只清除两边空格"
QString replaceInLines(const QString &text, const QString &find, const QString &replace);  // "开始替换"
// "倒序排列": the lines from the last to the first, each followed by CR LF.
QString reversedLines(const QString &text);

}  // namespace flvpicker
