#pragma once
// Steps that several analyzers share: the page count, the list-page fetch with its
// message, and the next-marker test.

#include "analyzers.h"
#include "ansi.h"
#include "textops.h"

#include <optional>

namespace flv::detail {

// The start of a paging site's run: Edit3 is read once; when it holds no whole number
// the user is told so and nothing else happens (nullopt). Otherwise the two lists are
// cleared and Edit3 settled, in the order the site takes them, and the page count given.
enum class ClearLists { BeforeSettling, AfterSettling };
std::optional<int> BeginPagedRun(Host &host, ClearLists when);

enum class Decode { None, Utf8 };
// Fetches a list page or feed; on failure tells the user which address failed.
std::optional<QByteArray> FetchListPage(Host &host, Fetcher &client, const QByteArray &address, Decode decode);

inline bool Occurs(QByteArrayView marker, QByteArrayView text)
{
    return MarkerPos(marker, text) != 0;
}

}  // namespace flv::detail
