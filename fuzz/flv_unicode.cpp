// flvpicker's decoders (the bit-5 UTF-8 decoder, code page 936 both ways) and its list
// tools on whole characters.
// Layout: mode (1 byte: bit 0 picks the list tools, bit 1 reads their texts as raw
// UTF-16), then for the list tools a find text and a replacement, then the text.

#include "flvpicker/ansi.h"
#include "fuzzinput.h"
#include "collect/lines.h"
#include "flvpicker/listtools.h"

namespace {

void decoders(const QByteArray &body)
{
    const QByteArray ansi = flvpicker::utf8ToGbk(body);
    bool ascii = true;
    for (const char c : body)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        FUZZ_CHECK(ansi == body);
    // Well-formed UTF-8 of characters below U+10000 reads as any decoder reads it (a
    // leading mark aside, which the stock decoder drops).
    const QString stock = QString::fromUtf8(body);
    bool bmp = true;
    for (const QChar c : stock)
        bmp = bmp && !c.isSurrogate();
    if (bmp && !body.isEmpty() && stock.toUtf8() == body && !body.startsWith("\xEF\xBB\xBF"))
        FUZZ_CHECK(ansi == flvpicker::toGbk(stock));
    const QString text = flvpicker::fromGbk(body);
    FUZZ_CHECK(text.size() <= body.size());
    flvpicker::toGbk(text);
    flvpicker::fromGbk(ansi);
}

void listTools(fuzzin::Input &in, bool rawUnits)
{
    const QString find = fuzzin::toText(in.part(), rawUnits);
    const QString replacement = fuzzin::toText(in.part(), rawUnits);
    const QString text = fuzzin::toText(in.rest(), rawUnits);

    const collect::TextLines lines = collect::splitLines(text);
    FUZZ_CHECK(lines.lines.size() == lines.breaks.size());
    FUZZ_CHECK(collect::joinLines(lines) == text);

    const QString replaced = flvpicker::replaceEveryInText(text, find, replacement);
    // Without surrogates every character is one unit, and the result must be QString's
    // own case-blind replacement.
    const auto hasSurrogate = [](const QString &s) {
        for (const QChar c : s)
            if (c.isSurrogate())
                return true;
        return false;
    };
    if (!find.isEmpty() && !hasSurrogate(text) && !hasSurrogate(find))
        FUZZ_CHECK(replaced == QString(text).replace(find, replacement, Qt::CaseInsensitive));
    flvpicker::deleteInLines(text, find);
    FUZZ_CHECK(!flvpicker::removeAllSpaces(text).contains(u' '));
    flvpicker::trimLines(text);
    flvpicker::replaceInLines(text, find, replacement);
    FUZZ_CHECK(flvpicker::reversedLines(text).count(QStringLiteral("\r\n")) == lines.lines.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzin::Input in(data, size);
    const auto mode = in.number<uint8_t>();
    if (mode & 1)
        listTools(in, (mode & 2) != 0);
    else
        decoders(in.rest());
    return 0;
}
