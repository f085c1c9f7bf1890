#pragma once
// The segment joiner and the reversal of the tab "分集工具".

#include <QString>

namespace clipharvest {

struct JoinResult {
    QString status;    // the status message ("提示：总共有…")
    QString appended;  // what the joined-lines box gains
};

// Joins every n lines of the scratch content (the hand-off box's text and one CR LF, as read
// back from the scratch file) into one line with "|" between them.
JoinResult joinSegments(const QString &scratchContent, int n);

// The joined lines reversed, for "处理后数据倒序".
QString reverseLines(const QString &text);

}  // namespace clipharvest
