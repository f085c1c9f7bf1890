#pragma once
// What the collectors that give two lists (Sina, Tudou) report: an episode line and
// an identifier line per video, in the order asked for. With the reverse order the
// last video comes first, and the lines belong in front of what the boxes hold.

#include "collect/outcome.h"

#include <QString>

namespace clipharvest {

// "正序"/"正" and "反序"/"反"; None when neither option of a tab is chosen.
enum class Order { Forward, Reverse, None };

struct PairedLines {
    collect::Outcome outcome = collect::Outcome::NotStarted;  // NotStarted: touch no box
    collect::Messages messages;
    QString episodeLines;     // title "$" identifier, CR LF each
    QString identifierLines;  // identifier, CR LF each
};

}  // namespace clipharvest
