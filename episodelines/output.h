#pragma once
// What episodelines writes to standard output: the box text as the box holds it,
// with LF line ends, or one JSON object a line.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <mutex>

namespace episodelines {

enum class Format { Text, Jsonl };

// The lines of a box text: cut at CR LF, a lone CR and a lone LF; a break at the very
// end starts no empty line.
QStringList boxLines(QStringView text);

// Control characters other than tab, CR and LF as \xHH, for a terminal: a page's
// bytes must not drive it.
QString escapeControls(QStringView text);

QByteArray render(QStringView text, Format format, bool lfEnds,
                  const std::function<bool(const QString &line)> &isFailureLine, bool escaped = false);

// Standard input as the box it goes into. Text with only LF line ends (a Unix text
// file) gets the CR LF that a box's lines end in, so that it reads as the same lines;
// text with any CR is a box's own text (episodelines' output) and stays exact.
QString boxTextOfInput(const QString &input);

// The box text of one run, written as it becomes final: a line is written once it and
// every line before it are whole (a CR at the very end may still be the first half of
// a CR LF). Called from the run's thread while it gathers and from the main thread at
// the end, so it keeps its own lock.
class BoxWriter {
public:
    // sink writes the bytes and says whether it could; after a failure nothing more
    // is written.
    using Sink = std::function<bool(const QByteArray &bytes)>;
    BoxWriter(Format format, bool lfEnds, bool escaped, std::function<bool(const QString &line)> isFailureLine,
              Sink sink);

    // The box's text so far, of which the part already written is a prefix; atEnd
    // writes all of it and closes the writer.
    void write(QStringView text, bool atEnd);
    // How much of the box text has been written, in UTF-16 units.
    qsizetype written() const;
    bool failed() const;

private:
    mutable std::mutex m_mutex;
    Format m_format;
    bool m_lfEnds;
    bool m_escaped;
    std::function<bool(const QString &line)> m_isFailureLine;
    Sink m_sink;
    qsizetype m_written = 0;
    bool m_closed = false;
    bool m_failed = false;
};

}  // namespace episodelines
