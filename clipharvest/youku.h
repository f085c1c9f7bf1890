#pragma once
// Youku play-list collector from the list pages ("优酷", Command20 "正序", Command23
// "反序") and the two generators that turn episode lines into video identifiers
// (Command24 "生成", Command28 "快速生成"). The feed collector is in youkufeed.h.

#include <QString>
#include <QStringList>

#include <functional>

namespace youku {

// The play-list id: the text after the first list prefix, up to the next one, with
// every ".html" deleted. hasListPrefix() tells whether there is one at all.
QString listPrefix(const QString &base);
bool hasListPrefix(const QString &address, const QString &base);
QString playlistId(const QString &address, const QString &base);
QString listPageAddress(const QString &base, const QString &id, int page);
// Number of list pages for a video count (40 a page, at least one).
int pageCount(int videos);

struct ListInput {
    QString address;       // Text21
    bool reverse = false;  // Command23
    QString base;          // Youku base address, ending in "/"
};

struct ListResult {
    bool changed = false;  // false: Text22 and Text23 stay as they are (message explains)
    QString text22;        // replaces Text22
    QString text23;        // the count message
    QString message;
};

// The episode lines of one list page, in page order; items without their address
// or title markers, or with an end marker before its start marker, are skipped.
QStringList itemLines(const QString &page);

ListResult collectList(const ListInput &in);

// Generators. The entries are Text22 with every CR read as "#", cut at every "#";
// the text after the last cut is not an entry.
QStringList listEntries(const QString &text22);

// "生成" for one entry: fetches the episode page and gives the identifier line or
// the failure line, CR LF included.
QString generateLine(const QString &entry);
// "快速生成" for one entry: the identifier cut from the player address, CR LF included.
QString quickGenerateLine(const QString &entry);

// Runs a generator over the entries of Text22. started(Q) comes first when there is
// at least one entry; entryDone(n, line) after each entry with the count done.
struct Progress {
    std::function<void(int total)> started;
    std::function<void(int done, const QString &line)> entryDone;
};
void generate(const QString &text22, const std::function<QString(const QString &)> &perEntry,
              const Progress &progress);

// Label18's caption after n entries.
QString countCaption(int done);

}  // namespace youku
