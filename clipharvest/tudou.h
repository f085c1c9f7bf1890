#pragma once
// Tudou play-list collector ("豆单助手", "提交分析"): the play list's feed, read as an
// XML document, gives one identifier line and one episode line per item.

#include "clipharvest/collected.h"
#include "settingsfile/markers.h"
#include "webreq/fetcher.h"

#include <QString>

namespace clipharvest::tudou {

// The collector's table ([markers.tudou]), read once at the start of each run; the
// helpers below read it as they are called.
const settingsfile::MarkerSet &markers();

using Order = clipharvest::Order;  // "正序", "反序", neither selected

// The play-list identifier of a typed address; empty when it holds no "/id/".
QString playlistId(const QString &address);
QString feedAddress(const QString &base, const QString &id);

// With None no line is made, though the run is done.
using Result = PairedLines;
// base is the Tudou base address, ending in "/".
Result collect(webreq::Fetcher &fetcher, const QString &address, Order order, const QString &base);

}  // namespace clipharvest::tudou
