#pragma once
// The seven site analyzers and the driver that runs one of them as a whole run.
// An analyzer reads and writes the window only through Host and fetches only
// through the two Fetchers: idHTTP1 for list pages and feeds, idHTTP2 for episode pages.

#include "host.h"
#include "settings.h"

namespace flv {

enum Site : int {
    NoSite = 0,
    SiteYouku = 1,
    SiteSixRoom = 2,   // 六间房
    SiteShuangTV = 3,  // 爽TV站
    SiteTudou = 4,
    Site56 = 5,
    SiteSina = 6,
    SiteOouu = 7,      // 偶偶网
};

void AnalyzeYouku(Host &host, Fetcher &idHTTP1, Fetcher &idHTTP2, const SiteSettings &settings);
void AnalyzeSixRoom(Host &host, Fetcher &idHTTP1, Fetcher &idHTTP2, const SiteSettings &settings);
void AnalyzeShuangTV(Host &host, Fetcher &idHTTP1, Fetcher &idHTTP2, const SiteSettings &settings);
void AnalyzeTudou(Host &host, Fetcher &idHTTP1, Fetcher &idHTTP2, const SiteSettings &settings);
void Analyze56(Host &host, Fetcher &idHTTP1, Fetcher &idHTTP2, const SiteSettings &settings);
void AnalyzeSina(Host &host, Fetcher &idHTTP1, Fetcher &idHTTP2, const SiteSettings &settings);
void AnalyzeOouu(Host &host, Fetcher &idHTTP1, Fetcher &idHTTP2, const SiteSettings &settings);

// One run: the analyzer of the site from its first step to its last, then the
// Analyze button given back, also after a fault inside the run. A run whose window
// went away (WindowGone) just stops. Site 0 or an unknown site does nothing.
void RunAnalyzer(int site, Host &host, Fetcher &idHTTP1, Fetcher &idHTTP2, const SiteSettings &settings);

// Texts of the boxes the run may show, all with the caption kMessageCaption.
extern const char16_t kMessageCaption[];       // "提示"
extern const char16_t kListFetchFailedText[];  // followed by the address
extern const char16_t kNotWholeNumberText[];
extern const char16_t kRunFaultText[];

}  // namespace flv
