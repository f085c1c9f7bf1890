#pragma once
// The prefix and suffix trimming of the tab "去首末".

#include <QString>

#include <optional>

namespace clipharvest {

struct TrimOptions {
    bool front = false;   // "去掉数据前": keep what stands between the first two front markers
    bool back = false;    // "去掉数据后": delete every removal text
    QString frontMarker;  // the front marker to cut at
    QString removal;      // the text to delete
};

// One line transformed; nullopt when the line fails.
std::optional<QString> trimLine(QStringView line, const TrimOptions &options);

// The new text of the trimming box from the scratch content (that box's text and one CR LF, as
// read back from the scratch file); nullopt when a line fails and the box stays as it is.
std::optional<QString> trimLines(const QString &scratchContent, const TrimOptions &options);

}  // namespace clipharvest
