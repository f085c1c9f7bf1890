/*
 * Turns box text into output bytes, either as text or as one JSON object per line, and hands them
 * to a sink piece by piece while the text is still growing. BoxWriter remembers how far it has
 * written, finds the last line break that is final, and passes only the new slice through
 * render(). Its lock covers the whole write, the sink call included, so the sink must not call
 * back into the same writer.
 */
#include "episodelines/output.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace episodelines {

// "a\r\nb\n\nc" gives "a", "b", an empty line and "c"; empty text gives no lines.
QStringList boxLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines << text.mid(start, i - start).toString();
        // Steps over the LF of a CR LF, which would otherwise count as a second break and add an
        // empty line.
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start).toString();
    return lines;
}

QString escapeControls(QStringView text)
{
    // The second range is DEL and the C1 controls, some of which terminals obey just like ESC
    // sequences.
    const auto isControl
        = [](char16_t c) { return (c < 0x20 && c != u'\t' && c != u'\r' && c != u'\n') || (c >= 0x7f && c <= 0x9f); };
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // ESC (0x1b) becomes the four characters \x1b. A backslash already in the text is not
        // doubled, so the result cannot be turned back reliably.
        if (isControl(c))
            out += QStringLiteral("\\x%1").arg(int(c), 2, 16, QLatin1Char('0'));
        else
            out += ch;
    }
    return out;
}

namespace {

// Why a failure line is one, by the window's words it starts with.
struct FailureReason {
    const char16_t *mark;
    const char *reason;
};
constexpr FailureReason kFailureReasons[] = {
    {u"此片已经删除或采集出错!请手动检查!", "deleted, or its page could not be collected; check it by hand"},
    {u"此片已经删除!", "deleted, or its page gave no episode"},
    {u"分析失败，打开地址手动查看－", "its page could not be analyzed; open it by hand"},
};

// The first mark the line starts with decides the reason; a line with none of them still gets a
// general error.
void describeFailure(const QString &line, QJsonObject &o)
{
    for (const FailureReason &f : kFailureReasons) {
        const QString mark = QString::fromUtf16(f.mark);
        if (!line.startsWith(mark))
            continue;
        o.insert(QStringLiteral("error"), QString::fromLatin1(f.reason));
        const QString rest = line.mid(mark.size()).trimmed();
        // What follows the mark becomes "page" only if it looks like a web address; other text
        // remains visible in "line".
        if (rest.startsWith(QStringLiteral("http://")) || rest.startsWith(QStringLiteral("https://")))
            o.insert(QStringLiteral("page"), rest);
        return;
    }
    o.insert(QStringLiteral("error"), QStringLiteral("failure line"));
}

}  // namespace

// lfEnds and escaped affect the text format only. isFailureLine is called for JSON alone, once for
// each line.
QByteArray render(QStringView text, Format format, bool lfEnds,
                  const std::function<bool(const QString &line)> &isFailureLine, bool escaped, qsizetype firstIndex)
{
    if (format == Format::Text) {
        QString out = escaped ? escapeControls(text) : text.toString();
        // CR LF has to go first: replacing lone CRs first would turn each CR LF into two line
        // ends.
        if (lfEnds)
            out.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        return out.toUtf8();
    }
    // JSON writes every control character escaped already.
    QByteArray out;
    qsizetype index = firstIndex;
    for (const QString &line : boxLines(text)) {
        QJsonObject o;
        o.insert(QStringLiteral("index"), index++);
        // Only the first "$" divides: "a$b$c" has the title "a" and the value "b$c".
        const qsizetype dollar = line.indexOf(u'$');
        // A line without "$" (a key, an identifier) is all value.
        o.insert(QStringLiteral("title"), dollar >= 0 ? line.left(dollar) : QString());
        o.insert(QStringLiteral("value"), dollar >= 0 ? line.mid(dollar + 1) : line);
        const bool failure = isFailureLine(line);
        o.insert(QStringLiteral("ok"), !failure);
        o.insert(QStringLiteral("line"), line);
        if (failure)
            describeFailure(line, o);
        // Compact JSON holds no line breaks, so one object stays on one line. QJsonObject sorts
        // its keys, so the order of the inserts does not show.
        out += QJsonDocument(o).toJson(QJsonDocument::Compact);
        out += '\n';
    }
    return out;
}

QString boxTextOfInput(const QString &input)
{
    // Text with a CR anywhere is a box's own text, every break kept as it is.
    if (input.contains(u'\r'))
        return input;
    QString out;
    out.reserve(input.size() + input.size() / 16);
    for (qsizetype i = 0; i < input.size(); ++i) {
        // "a\nb" becomes "a\r\nb".
        if (input[i] == u'\n' && (i == 0 || input[i - 1] != u'\r'))
            out += u'\r';
        out += input[i];
    }
    return out;
}

BoxWriter::BoxWriter(Format format, bool lfEnds, bool escaped, std::function<bool(const QString &line)> isFailureLine,
                     Sink sink)
    : m_format(format), m_lfEnds(lfEnds), m_escaped(escaped), m_isFailureLine(std::move(isFailureLine)),
      m_sink(std::move(sink))
{
}

void BoxWriter::write(QStringView text, bool atEnd)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed || m_failed)
        return;
    // The writer closes even if the text turns out too short or nothing new is left to write.
    if (atEnd)
        m_closed = true;
    if (text.size() < m_written)
        return;
    qsizetype end = text.size();
    if (!atEnd) {
        // Up to the last break that no later text can change.
        end = m_written;
        // Searching backwards finds the LF of a CR LF before its CR, so a pair is never split.
        // With nothing written yet, "a\r\nb\r" ends at 3: the last CR may still get its LF, so "b"
        // waits.
        for (qsizetype i = text.size() - 1; i >= m_written; --i) {
            if (text[i] == u'\n' || (text[i] == u'\r' && i + 1 < text.size())) {
                end = i + 1;
                break;
            }
        }
    }
    if (end <= m_written)
        return;
    const QStringView slice = text.sliced(m_written, end - m_written);
    QByteArray bytes;
    if (!m_isWanted && m_format == Format::Text) {
        bytes = render(slice, m_format, m_lfEnds, m_isFailureLine, m_escaped);
    } else {
        // Line by line, each with its own break, so that a line left out leaves no
        // trace and each keeps its place in the box.
        qsizetype start = 0;
        while (start < slice.size()) {
            qsizetype stop = start;
            while (stop < slice.size() && slice[stop] != u'\r' && slice[stop] != u'\n')
                ++stop;
            const QString line = slice.sliced(start, stop - start).toString();
            if (stop < slice.size())
                stop += (slice[stop] == u'\r' && stop + 1 < slice.size() && slice[stop + 1] == u'\n') ? 2 : 1;
            // Counted before the line can be left out, so the index tells the line's place in the
            // box.
            ++m_lines;
            // Empty lines and failure lines are kept without asking the filter.
            if (!m_isWanted || line.isEmpty() || m_isFailureLine(line) || m_isWanted(line))
                bytes += render(slice.sliced(start, stop - start), m_format, m_lfEnds, m_isFailureLine, m_escaped,
                                m_lines);
            start = stop;
        }
    }
    // Counts box text, not bytes sent, and so moves past lines left out as well.
    m_written = end;
    if (!bytes.isEmpty() && !m_sink(bytes))
        m_failed = true;
}

qsizetype BoxWriter::written() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_written;
}

bool BoxWriter::failed() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_failed;
}

}  // namespace episodelines
