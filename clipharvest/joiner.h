#pragma once
// The segment joiner and the reversal of the tab "分集工具".

#include <QString>

namespace clipharvest {

struct JoinResult {
    QString status;    // the message for Text11
    QString appended;  // what Text13 gains
};

// Joins every n lines of the scratch content (Text12's text and one CR LF, as read
// back from the scratch file) into one line with "|" between them.
JoinResult joinSegments(const QString &scratchContent, int n);

// The new text of Text13 for "处理后数据倒序".
QString reverseLines(const QString &text);

}  // namespace clipharvest
