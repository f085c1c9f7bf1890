// flvpicker's cutting operations on code page 936 bytes: markerPos, cutText, textFrom,
// textUpTo on byte strings and on views (the two must agree), and replaceEvery.
// Layout: start (8 bytes), count (8), skip (4), marker, new text, then the text.

#include "fuzzinput.h"
#include "flvpicker/textops.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzin::Input in(data, size);
    // Positions and lengths come in any value: cutText clamps what it is given.
    const auto start = in.number<int64_t>();
    const auto count = in.number<int64_t>();
    // The analyzers skip by a marker's length or a few characters more, never by more
    // than an int holds.
    const qsizetype skip = in.number<int32_t>();
    const QByteArray marker = in.part();
    const QByteArray newText = in.part();
    const QByteArray text = in.rest();
    const QByteArrayView markerView(marker);
    const QByteArrayView textView(text);

    const qsizetype pos = flvpicker::markerPos(marker, text);
    FUZZ_CHECK(pos == flvpicker::markerPos(markerView, textView));
    FUZZ_CHECK(pos >= 0 && pos <= text.size());
    if (pos > 0)
        FUZZ_CHECK(text.mid(pos - 1, marker.size()) == marker);

    const QByteArray cut = flvpicker::cutText(text, start, count);
    FUZZ_CHECK(cut == flvpicker::cutText(textView, start, count));
    FUZZ_CHECK(cut.size() <= text.size());
    FUZZ_CHECK(count < 0 || cut.size() <= count);

    const QByteArray from = flvpicker::textFrom(text, marker, skip);
    FUZZ_CHECK(from == flvpicker::textFrom(textView, markerView, skip));
    FUZZ_CHECK(text.endsWith(from));

    const QByteArray upTo = flvpicker::textUpTo(text, marker);
    FUZZ_CHECK(upTo == flvpicker::textUpTo(textView, markerView));
    if (pos > 0)
        FUZZ_CHECK(text.startsWith(upTo + marker));
    else
        FUZZ_CHECK(upTo.isEmpty());

    const QByteArray replaced = flvpicker::replaceEvery(text, marker, newText);
    if (newText.isEmpty())
        FUZZ_CHECK(replaced.size() <= text.size());
    // Putting an occurrence back in place of itself changes at most its letter case.
    const QByteArray same = flvpicker::replaceEvery(text, marker, marker);
    FUZZ_CHECK(same.size() == text.size());
    FUZZ_CHECK(same.toUpper() == text.toUpper());
    // On ASCII alone there are no double-byte characters, and the replacement must be
    // the case-blind, left-to-right, non-overlapping one that QString makes.
    const auto isAscii = [](const QByteArray &b) {
        for (const char c : b)
            if (static_cast<unsigned char>(c) >= 0x80)
                return false;
        return true;
    };
    if (isAscii(text) && isAscii(marker) && !marker.isEmpty()) {
        const QString expected = QString::fromLatin1(text).replace(QString::fromLatin1(marker),
                                                                   QString::fromLatin1(newText), Qt::CaseInsensitive);
        FUZZ_CHECK(replaced == expected.toLatin1());
    }
    return 0;
}
