#pragma once
// Youku feed quick collector ("优酷", "快速"): the play list's XML feed gives one
// episode line per item, title "$" player address.

#include "clipharvest/collected.h"
#include "settingsfile/markers.h"
#include "webreq/fetcher.h"
#include "collect/outcome.h"

#include <QString>

namespace clipharvest::youkufeed {

// The collector's table ([markers.youkufeed]), read once at the start of each run.
const settingsfile::MarkerSet &markers();

using Order = clipharvest::Order;  // "正", "反", neither selected

// The lines of a run, in the order asked for: with Reverse the last item comes first,
// and the lines belong in front of what the box holds. With None no line is made,
// though the count caption is.
struct Result {
    collect::Outcome outcome = collect::Outcome::NotStarted;  // NotStarted: leave the boxes alone
    collect::Messages messages;
    QString episodeLines;  // title "$" player address, CR LF each
    QString countCaption;  // "共抓取到…个视频"
};

QString feedAddress(const QString &base, const QString &id);

// base is the Youku base address, ending in "/".
Result collect(webreq::Fetcher &fetcher, const QString &address, Order order, const QString &base);

}  // namespace clipharvest::youkufeed
