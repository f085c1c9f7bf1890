#pragma once
// A text's lines as every box holds them: a line ends at CR LF, at a lone CR or at a
// lone LF, and a break at the very end starts no further, empty, line. The three kinds
// of break stay apart, so that a text split and joined again is the same text.

#include <QString>
#include <QStringList>

namespace collect {

struct TextLines {
    QStringList lines;
    QStringList breaks;  // breaks[i] follows lines[i]; the last one may be empty
};

TextLines splitLines(const QString &text);
QString joinLines(const TextLines &lines);

// The lines alone, without their breaks.
QStringList lines(const QString &text);

}  // namespace collect
