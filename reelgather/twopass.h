#pragma once
// The shape the Youku and 56 collectors share: a listing pass over pages 1, 2, 3...,
// then for each episode line of the listing its line in the episode list, a yield,
// and its own page, cut for real addresses. Each site supplies its addresses and cuts.

#include "reelgather/collectors.h"
#include "webreq/fetcher.h"

#include <functional>
#include <optional>

namespace reelgather {

struct ListedEpisode {
    QString title;
    QString address;      // as the episode line shows it
    QString pageAddress;  // where its page is fetched
};

struct TwoPassSite {
    QString charset;
    std::function<QString(qint64 page)> pageAddress;
    // Sought in all listing text so far: while it holds the next page's marker, the
    // pass goes on.
    std::function<QString(qint64 page)> pageMarker;
    // What a listing line holds that may be an episode line; episode is asked only about
    // the lines (from line 1) that hold it.
    QString episodeLine;
    // A listing line that holds episodeLine made into an episode, or nullopt for a line
    // that is none.
    std::function<std::optional<ListedEpisode>(QStringView line)> episode;
    // What an episode page line holds that gives a real address; realAddress is asked
    // only about the lines (from line 1) that hold it.
    QString realAddressLine;
    // An episode page line that holds realAddressLine made into its real address, or
    // nullopt.
    std::function<std::optional<QString>(QStringView line)> realAddress;
};

Collected collectTwoPass(webreq::Fetcher &fetcher, const TwoPassSite &site, Host &host);

}  // namespace reelgather
