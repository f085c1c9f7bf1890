// clipharvest's line rules: the segment joiner and its reversal, and the trimmer.
// Layout: n (4 bytes), options (1 byte: bit 0 front, bit 1 back, bit 2 texts as raw
// UTF-16), front marker, removal text, then the scratch content.

#include "fuzzinput.h"
#include "clipharvest/joiner.h"
#include "clipharvest/lines.h"
#include "clipharvest/trimmer.h"

using namespace clipharvest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzin::Input in(data, size);
    // The window joins by 2 to 6; every group size from 1 up is a sensible call.
    const int n = int(in.inRange(1, 9));
    const auto bits = in.number<uint8_t>();
    const bool raw = (bits & 4) != 0;
    TrimOptions options;
    options.front = (bits & 1) != 0;
    options.back = (bits & 2) != 0;
    options.frontMarker = fuzzin::toText(in.part(), raw);
    options.removal = fuzzin::toText(in.part(), raw);
    const QString content = fuzzin::toText(in.rest(), raw);

    const JoinResult joined = joinSegments(content, n);
    FUZZ_CHECK(joined.appended.endsWith(QStringLiteral("\r\n")));
    reverseLines(content);

    qsizetype lines = 0;
    for (LineReader reader(content); !reader.atEnd(); ++lines)
        trimLine(reader.next(), options);
    const auto trimmed = trimLines(content, options);
    if (!options.front && !options.back)
        FUZZ_CHECK(trimmed.has_value());
    if (trimmed && lines > 0 && !options.front && !options.back) {
        // Untouched lines come back joined by CR LF, the last break cut to its CR.
        FUZZ_CHECK(trimmed->endsWith(u'\r'));
    }
    return 0;
}
