#pragma once
// What episodelines writes to standard output: the box text as the box holds it,
// with LF line ends, or one JSON object a line.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace episodelines {

enum class Format { Text, Jsonl };

// The lines of a box text: cut at CR LF, a lone CR and a lone LF; a break at the very
// end starts no empty line.
QStringList boxLines(const QString &text);

QByteArray render(const QString &text, Format format, bool lfEnds,
                  const std::function<bool(const QString &line)> &isFailureLine);

}  // namespace episodelines
