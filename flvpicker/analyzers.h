#pragma once
// What a site analyzer gives back, and the driver that runs one of them as a whole run.
// An analyzer reads and writes the window only through Host and fetches only
// through the two fetchers: the list client for list pages and feeds (IdHTTP1 in
// the window), the episode client for episode pages (IdHTTP2).

#include "flvpicker/host.h"
#include "flvpicker/settings.h"
#include "webreq/fetcher.h"
#include "collect/outcome.h"

#include <QList>

namespace flvpicker {

enum class SiteId;

// What a run came to, beside what it did through the host: the lines it appended,
// the boxes it showed (all with the caption kMessageCaption), and the outcome:
// NotStarted for a page count that is no count or a failure before any line,
// BrokeOff for a list page that failed after some lines, DoneWithFailures when
// failure lines stand in for episodes.
struct RunResult {
    collect::Outcome outcome = collect::Outcome::Done;
    collect::Messages messages;
    QList<QByteArray> titles;        // code page 936, as appended to the title list
    QList<QByteArray> episodeLines;  // failure lines included
    // The run ended on the user's own input (a page count that is no whole number or
    // too large), not on a fetch that failed.
    bool badAddress = false;
};

using Analyzer = RunResult (*)(webreq::Fetcher &listClient, webreq::Fetcher &episodeClient,
                               const SiteSettings &settings, Host &host);

// One run: the analyzer of the site from its first step to its last. A fault inside
// the run is told to the user and ends it; a run whose window went away (WindowGone)
// just stops. Giving the Analyze button back is the caller's part, once this returns.
RunResult runAnalyzer(SiteId site, webreq::Fetcher &listClient, webreq::Fetcher &episodeClient,
                      const SiteSettings &settings, Host &host);

// Texts of the boxes the run may show, all with the caption kMessageCaption.
extern const char16_t kMessageCaption[];       // "提示"
extern const char16_t kListFetchFailedText[];  // followed by the address
extern const char16_t kNotWholeNumberText[];
extern const char16_t kPageCountTooLargeText[];
extern const char16_t kRunFaultText[];

// The most pages one run collects; a larger count would fetch for days.
inline constexpr int kMostPages = 1000000;

}  // namespace flvpicker
