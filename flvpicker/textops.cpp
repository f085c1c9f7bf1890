#include "flvpicker/textops.h"

#include <algorithm>
#include <string_view>

namespace flvpicker {

qsizetype markerPos(const QByteArray &marker, const QByteArray &text)
{
    if (marker.isEmpty() || text.isEmpty())
        return 0;
    return text.indexOf(marker) + 1;
}

// A start below 1 is raised to 1 without shortening count, and a count past the end is cut to what
// is left.
QByteArray cutText(const QByteArray &text, qsizetype start, qsizetype count)
{
    if (start < 1)
        start = 1;
    if (count < 0 || start > text.size())
        return {};
    return text.mid(start - 1, count);
}

// For "ab=cd", marker "=" and skip 1, the cut starts at 3 + 1 and gives "cd". Without the marker
// it starts at skip itself.
QByteArray textFrom(const QByteArray &text, const QByteArray &marker, qsizetype skip)
{
    return cutText(text, markerPos(marker, text) + skip, text.size());
}

// A missing marker makes the count -1, so the result is empty and not the whole text.
QByteArray textUpTo(const QByteArray &text, const QByteArray &marker)
{
    return cutText(text, 1, markerPos(marker, text) - 1);
}

qsizetype markerPos(QByteArrayView marker, QByteArrayView text)
{
    if (marker.isEmpty() || text.isEmpty())
        return 0;
    // The standard library's search, which skips to each occurrence of the marker's
    // first byte with memchr: Qt's builds a table on every call for a text above 500
    // bytes and hashes every byte of a shorter one, and a page is searched once per cut.
    const std::string_view t(text.data(), size_t(text.size()));
    const size_t found = t.find(std::string_view(marker.data(), size_t(marker.size())));
    return found == std::string_view::npos ? 0 : qsizetype(found) + 1;
}

// The result points into text's bytes, which must outlive it.
QByteArrayView cutText(QByteArrayView text, qsizetype start, qsizetype count)
{
    if (start < 1)
        start = 1;
    if (count < 0 || start > text.size())
        return {};
    // Unlike mid, sliced requires a range inside the view, so the count is limited here.
    return text.sliced(start - 1, std::min(count, text.size() - (start - 1)));
}

QByteArrayView textFrom(QByteArrayView text, QByteArrayView marker, qsizetype skip)
{
    return cutText(text, markerPos(marker, text) + skip, text.size());
}

QByteArrayView textUpTo(QByteArrayView text, QByteArrayView marker)
{
    return cutText(text, 1, markerPos(marker, text) - 1);
}

namespace {

char foldAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// Whether oldText occurs at byte index at of text. Double-byte characters are
// compared exactly; only single-byte characters have their ASCII case folded, so a
// trail byte that happens to be a letter is never folded.
bool occursAt(const QByteArray &text, qsizetype at, const QByteArray &oldText)
{
    if (at + oldText.size() > text.size())
        return false;
    for (qsizetype j = 0; j < oldText.size();) {
        if (isLeadByte(oldText[j]) && j + 1 < oldText.size()) {
            if (text[at + j] != oldText[j] || text[at + j + 1] != oldText[j + 1])
                return false;
            j += 2;
        } else {
            if (isLeadByte(text[at + j]) && at + j + 1 < text.size())
                return false;  // a single byte cannot stand for the start of a double-byte character
            if (foldAscii(text[at + j]) != foldAscii(oldText[j]))
                return false;
            j += 1;
        }
    }
    return true;
}

}  // namespace

QByteArray replaceEvery(const QByteArray &text, const QByteArray &oldText, const QByteArray &newText)
{
    // An empty oldText would match at every position without moving i, and the loop would never
    // end.
    if (oldText.isEmpty())
        return text;
    QByteArray out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (occursAt(text, i, oldText)) {
            // The new text goes only to out, so it is not searched again.
            out.append(newText);
            i += oldText.size();
            continue;
        }
        // Double-byte characters are stepped over whole, so a match never starts at a trail byte.
        const qsizetype step = (isLeadByte(text[i]) && i + 1 < text.size()) ? 2 : 1;
        out.append(text.constData() + i, step);
        i += step;
    }
    return out;
}

}  // namespace flvpicker
