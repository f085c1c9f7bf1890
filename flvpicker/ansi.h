#pragma once
// The program works on byte strings in the local code page 936 (GBK), as the
// windows it imitates did: a Chinese character is two units, ASCII one.

#include <QByteArray>
#include <QString>

namespace flvpicker {

// Code page 936 bytes to text; bytes that form no character become U+FFFD.
QString fromGbk(const QByteArray &bytes);
// Text to code page 936; a character the code page cannot hold becomes "?".
QByteArray toGbk(const QString &text);
// A QString literal in code page 936, for the fixed messages and failure lines.
inline QByteArray gbk(const char16_t *text)
{
    return toGbk(QString::fromUtf16(text));
}

// Decodes a page body from UTF-8 by the window's own lenient rules and converts the
// result to code page 936. A lead byte with bit 5 clear starts a two-byte sequence,
// with bit 5 set a three-byte one, except that a lead 11110xxx starts a four-byte
// one (a character beyond U+FFFF, which code page 936 holds as "?"); every following
// byte must be 10xxxxxx. Any malformed or cut-off sequence, or a four-byte one past
// U+10FFFF, makes the whole result empty.
QByteArray utf8ToGbk(const QByteArray &body);

}  // namespace flvpicker
