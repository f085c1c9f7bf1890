#pragma once
// The scratch file through which the joiner and the trimming commands pass a box's
// text: the text and one CR LF are written, then read back whole. The file is only a
// relay; when it cannot be written or read the text in memory goes on unchanged.

#include <QString>

namespace clipharvest {

struct ScratchRelay {
    QString content;       // what the command reads its lines from
    bool viaFile = false;  // false: the file failed and the text in memory was used
};

// Writes text + CR LF to the file at path in UTF-8 and reads it back. The folder must
// be the user's own and writable by nobody else (a missing one is made with mode
// 0700); the file is made with mode 0600. A link, FIFO or anything but a plain file of
// the user's at the path is neither followed nor written: the text in memory is used.
ScratchRelay relayThroughScratch(const QString &path, const QString &text);

}  // namespace clipharvest
