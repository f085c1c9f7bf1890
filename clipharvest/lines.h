#pragma once
// Reading a text line by line as the scratch file is read: a line ends at CR LF or at
// a CR standing alone; a LF without a CR before it stays in the line.

#include <QString>
#include <QStringView>

namespace clipharvest {

class LineReader {
public:
    explicit LineReader(QStringView text) : m_text(text) {}
    bool atEnd() const { return m_pos >= m_text.size(); }
    // The next line without its ending. Only call when !atEnd().
    QStringView next()
    {
        const qsizetype start = m_pos;
        const qsizetype n = m_text.size();
        qsizetype i = start;
        while (i < n && m_text[i] != u'\r')
            ++i;
        const QStringView line = m_text.sliced(start, i - start);
        if (i < n) {
            ++i;
            if (i < n && m_text[i] == u'\n')
                ++i;
        }
        m_pos = i;
        return line;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

// Number of CR LF pairs in the text.
inline qsizetype countCrLf(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i] == u'\r' && text[i + 1] == u'\n')
            ++count, ++i;
    return count;
}

}  // namespace clipharvest
