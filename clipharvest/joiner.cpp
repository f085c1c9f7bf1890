#include "clipharvest/joiner.h"

#include "clipharvest/lines.h"

#include <QStringList>

namespace clipharvest {

JoinResult joinSegments(const QString &scratchContent, int n)
{
    JoinResult result;
    const qsizetype lineCount = countCrLf(scratchContent);
    const qsizetype episodes = (lineCount + n - 1) / n;
    result.status = QStringLiteral("提示：总共有") + QString::number(lineCount)
        + QStringLiteral("个数据。\r\n　　　成功生成") + QString::number(episodes) + QStringLiteral("集电影！");

    QString &out = result.appended;
    out.reserve(scratchContent.size() + scratchContent.size() / 8 + 4);
    LineReader reader(scratchContent);
    bool groupCut = false;
    while (!reader.atEnd() && !groupCut) {
        out.append(reader.next());
        for (int k = 1; k < n; ++k) {
            // The lines ran out inside a group: the loop ends without its line break.
            if (reader.atEnd()) {
                groupCut = true;
                break;
            }
            out.append(u'|');
            out.append(reader.next());
        }
        if (!groupCut)
            out.append(QStringLiteral("\r\n"));
    }
    out.append(QStringLiteral("\r\n"));
    return result;
}

QString reverseLines(const QString &text)
{
    // Items end at a CR (with the LF after it) or at "#". The text after the last
    // separator is an item too, unless it is empty (as after the joiner's output,
    // which always ends with a break): a hand-typed last line is not lost.
    QList<QStringView> items;
    const QStringView t(text);
    const qsizetype n = t.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = t[i];
        if (c == u'#' || c == u'\r') {
            items.append(t.sliced(start, i - start));
            if (c == u'\r' && i + 1 < n && t[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        items.append(t.sliced(start));
    QString out;
    out.reserve(text.size() + 2);
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        out.append(items[i]);
        out.append(QStringLiteral("\r\n"));
    }
    return out;
}

}  // namespace clipharvest
