#pragma once
// The cutting operations every analyzer uses. They work on code page 936 byte
// strings; positions are 1-based and count bytes, so a Chinese character is two
// units. Position 0 means "not found".

#include <QByteArray>
#include <QByteArrayMatcher>
#include <QByteArrayView>

namespace flvpicker {

// 1-based position of the first occurrence of marker in text, bytes compared exactly;
// 0 when it does not occur or either string is empty.
qsizetype markerPos(const QByteArray &marker, const QByteArray &text);
// At most count units of text from unit start on (start below 1 counts as 1).
QByteArray cutText(const QByteArray &text, qsizetype start, qsizetype count);
// cutText(text, markerPos(marker, text) + skip, length of text).
QByteArray textFrom(const QByteArray &text, const QByteArray &marker, qsizetype skip);
// The text before the first occurrence of marker; empty when it is missing.
QByteArray textUpTo(const QByteArray &text, const QByteArray &marker);
// Replaces every occurrence of oldText, ASCII letter case ignored, left to right,
// without overlap and without searching the inserted text again. An occurrence
// never begins at the second byte of a double-byte character.
QByteArray replaceEvery(const QByteArray &text, const QByteArray &oldText, const QByteArray &newText);

// The same cuts on a view, giving a view into the same text: an analyzer walks its
// page by moving a view, so that every step costs the cut and not a copy of all that
// is left of the page. The text the view looks at must outlive it.
qsizetype markerPos(QByteArrayView marker, QByteArrayView text);
QByteArrayView cutText(QByteArrayView text, qsizetype start, qsizetype count);
QByteArrayView textFrom(QByteArrayView text, QByteArrayView marker, qsizetype skip);
QByteArrayView textUpTo(QByteArrayView text, QByteArrayView marker);

// A marker searched on every pass of a loop: markerPos with the search's skip table
// built once for the marker rather than for every search.
class Marker {
public:
    explicit Marker(const QByteArray &bytes) : m_bytes(bytes), m_matcher(bytes) {}
    const QByteArray &bytes() const { return m_bytes; }
    qsizetype size() const { return m_bytes.size(); }
    // markerPos(bytes(), text).
    qsizetype posIn(QByteArrayView text) const
    {
        if (m_bytes.isEmpty() || text.isEmpty())
            return 0;
        return m_matcher.indexIn(text) + 1;
    }

private:
    QByteArray m_bytes;
    QByteArrayMatcher m_matcher;
};

// True for a byte that begins a double-byte character of code page 936.
inline bool isLeadByte(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x81 && b <= 0xFE;
}

}  // namespace flvpicker
