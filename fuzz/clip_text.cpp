// clipharvest's page decoder decodeCodePage936 and its cutting family (extract and its variants, dropLast).
// Layout: mode (1 byte: 0 decodes the text with decodeCodePage936, 1 reads it as UTF-8, 2 as
// raw UTF-16), start offset (4), end offset (4), dropLast count (4), start mark, end mark,
// then the text.

#include "clipharvest/cutting.h"
#include "clipharvest/fetch.h"
#include "fuzzinput.h"

using namespace clipharvest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzin::Input in(data, size);
    const auto mode = in.number<uint8_t>() % 3;
    const auto startOffset = in.number<int32_t>();
    const auto endOffset = in.number<int32_t>();
    const auto count = in.number<int32_t>();
    const QByteArray startBytes = in.part();
    const QByteArray endBytes = in.part();
    const QByteArray body = in.rest();

    QString text;
    if (mode == 0) {
        text = decodeCodePage936(body);
        FUZZ_CHECK(text.size() <= body.size());
        bool ascii = true;
        for (const char c : body)
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (ascii)
            FUZZ_CHECK(text == QString::fromLatin1(body));
    } else {
        text = fuzzin::toText(body, mode == 2);
    }
    const QString startMark = mode == 0 ? decodeCodePage936(startBytes) : fuzzin::toText(startBytes, mode == 2);
    const QString endMark = mode == 0 ? decodeCodePage936(endBytes) : fuzzin::toText(endBytes, mode == 2);

    for (auto f : {extract, extractToLast, extractFromLast, extractLastToLast}) {
        const QString piece = f(text, startMark, startOffset, endMark, endOffset);
        FUZZ_CHECK(piece.size() <= text.size());
    }
    const QString shorter = dropLast(text, count);
    FUZZ_CHECK(count <= 0 ? shorter == text : text.startsWith(shorter));
    return 0;
}
