#pragma once
// The sites flvpicker knows, in the order of the window's radio row: everything about
// a site that is not its analyzer's own steps. The window's buttons, the Analyze
// button, episodelines' flvpicker.<name> commands, the marker tables, the tour and
// the tests all read this one table, so that a site is one source file (its analyzer
// and marker table) and one row of sites.cpp.

#include "flvpicker/analyzers.h"
#include "settingsfile/markers.h"

#include <QMetaType>
#include <QStringList>
#include <QStringView>

#include <span>

namespace flvpicker {

// A row's key, for code that names one site (tests, the benchmarks).
enum class SiteId {
    Youku,
    SixRoom,   // 六间房
    ShuangTV,  // 爽TV站
    Tudou,
    Site56,
    Sina,
    Oouu,  // 偶偶网
};

// The charset a site's pages come in. Non-ASCII characters of an address taken from
// such a page are percent-encoded in that charset, as a browser does for a link on it.
enum class Charset { Utf8, Gbk };

struct Site {
    SiteId key;
    const char16_t *caption;  // the window's radio button, e.g. "优酷网"
    Charset charset;
    Analyzer analyzer;
    const settingsfile::MarkerSet &(*markers)();  // its [markers.<collector>] table
    bool readsPageCount;                          // the page-count box matters to it
    const char *commandName;                      // episodelines' flvpicker.<name>: "youku", "6room"
    const char *sampleSite;                       // its album on the sample server (samplesites key)
    // The episode line that stands in for an episode whose page could not be fetched;
    // nullptr for a site that fetches no episode page.
    const char16_t *failureLine;
    // Its base address in [sites] and the address it has without one; nullptr for a
    // site whose pages name their addresses in full.
    const char *settingsKey;
    const char *defaultBase;
};

// Every site, in the window's order.
std::span<const Site> sites();
const Site &siteOf(SiteId key);
// Every site's failure line, each once, in the table's order.
QStringList failureLines();
// The site whose sample album is `sampleSite`; nullptr for none.
const Site *siteBySample(QStringView sampleSite);

}  // namespace flvpicker

Q_DECLARE_METATYPE(flvpicker::SiteId)
