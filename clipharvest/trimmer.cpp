/*
 * Trims each line of a text by cutting at a front marker, deleting a removal text, or both, and
 * gives no result at all if one line fails.
 */
#include "clipharvest/trimmer.h"

#include "clipharvest/cutting.h"
#include "clipharvest/lines.h"

namespace clipharvest {

std::optional<QString> trimLine(QStringView line, const TrimOptions &options)
{
    QString result = line.toString();
    if (options.front) {
        // With the front cut on, an empty line fails. So does an empty marker, which would
        // otherwise be found at position 0.
        if (options.frontMarker.isEmpty() || line.isEmpty())
            return std::nullopt;
        const qsizetype first = line.indexOf(options.frontMarker);
        if (first < 0)
            return std::nullopt;
        const qsizetype from = first + options.frontMarker.size();
        const qsizetype second = line.indexOf(options.frontMarker, from);
        // With the marker "#", both "a#b#c" and "a#b" give "b".
        result = (second < 0 ? line.sliced(from) : line.sliced(from, second - from)).toString();
    }
    // Runs on what the front cut left.
    if (options.back && !options.removal.isEmpty())
        result.remove(options.removal);
    return result;
}

std::optional<QString> trimLines(const QString &scratchContent, const TrimOptions &options)
{
    QString result;
    result.reserve(scratchContent.size() + 2);
    LineReader reader(scratchContent);
    while (!reader.atEnd()) {
        const auto line = trimLine(reader.next(), options);
        // Lines already trimmed are discarded.
        if (!line)
            return std::nullopt;
        result.append(*line);
        result.append(QStringLiteral("\r\n"));
    }
    return dropLast(result, 1);
}

}  // namespace clipharvest
