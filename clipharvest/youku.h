#pragma once
// Youku play-list collector from the list pages ("优酷", "正序" and "反序") and the two
// generators that turn episode lines into video identifiers ("生成", "快速生成"). The
// feed collector is in youkufeed.h.

#include "clipharvest/host.h"
#include "collect/outcome.h"
#include "settingsfile/markers.h"
#include "webreq/fetcher.h"

#include <QString>
#include <QStringList>

namespace clipharvest::youku {

// The tables of the list collector ([markers.youku]) and of the two generators
// ([markers.youkugenerate], [markers.youkuquick]), read once at the start of each
// run; the helpers below read them as they are called.
const settingsfile::MarkerSet &listMarkers();
const settingsfile::MarkerSet &generateMarkers();
const settingsfile::MarkerSet &quickMarkers();

// The play-list id: the text after the first list prefix, up to the next one, with
// every ".html" deleted. hasListPrefix() tells whether there is one at all.
QString listPrefix(const QString &base);
bool hasListPrefix(const QString &address, const QString &base);
QString playlistId(const QString &address, const QString &base);
QString listPageAddress(const QString &base, const QString &id, qint64 page);
// Number of list pages for a video count (perPage, 40, a page, at least one).
qint64 pageCount(qint64 videos);
// The message for an address without the list prefix; missingPrefixMessage() names
// the prefix itself (the feed collector's, from its own table).
QString noListPrefixMessage(const QString &base);
QString missingPrefixMessage(const QString &prefix);

struct ListResult {
    collect::Outcome outcome = collect::Outcome::NotStarted;  // NotStarted: leave the boxes alone
    collect::Messages messages;
    QString episodeLines;  // title "$" episode page address, CR LF each, in the order asked for
    QString countCaption;  // "共抓取到…个视频"
};

// The episode lines of one list page, in page order; items without their address
// or title markers, or with an end marker before its start marker, are skipped.
QStringList itemLines(const QString &page);

// base is the Youku base address, ending in "/". Pages are read as UTF-8.
ListResult collectList(webreq::Fetcher &fetcher, const QString &address, bool reverse, const QString &base);

// The generators work through lineEntries() of the episode lines.
// "生成" for one entry: fetches the episode page and gives the identifier line or
// the failure line, CR LF included.
QString generateLine(webreq::Fetcher &fetcher, const QString &entry);
// "快速生成" for one entry: the identifier cut from the player address, CR LF included.
QString quickGenerateLine(const QString &entry);

// A generator's run over the entries. host.started(total) comes first when there is at
// least one entry; host.lineDone(done, line) after each entry with the count done.
struct GenerateResult {
    collect::Outcome outcome = collect::Outcome::Done;  // DoneWithFailures: some failure lines
    QString identifierLines;                            // every line made, in order
};
GenerateResult generate(webreq::Fetcher &fetcher, const QString &episodeLines, Host &host);
GenerateResult quickGenerate(const QString &episodeLines, Host &host);

// The counter's caption after n entries ("3个!").
QString countCaption(int done);

}  // namespace clipharvest::youku
