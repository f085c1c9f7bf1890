#pragma once
// Steps that several analyzers share: the page count, the list-page fetch with its
// message, and the next-marker test.

#include "analyzers.h"
#include "ansi.h"
#include "textops.h"

#include <optional>

namespace flv::detail {

// The page count that Edit3's text stands for: empty or "0" counts as 1, otherwise a
// whole number (spaces around it and a sign allowed). Nothing for any other text.
std::optional<int> PageCountOf(const QByteArray &edit3);
// Writes "1" into Edit3 when its text was empty or "0".
void SettleEdit3(Host &host, const QByteArray &edit3);
// Tells the user that the page count must be a whole number.
void AskForWholeNumber(Host &host);

enum class Decode { None, Utf8 };
// Fetches a list page or feed; on failure tells the user which address failed.
std::optional<QByteArray> FetchListPage(Host &host, Fetcher &client, const QByteArray &address, Decode decode);

inline bool Occurs(QByteArrayView marker, QByteArrayView text)
{
    return MarkerPos(marker, text) != 0;
}

}  // namespace flv::detail
