#include "flvpicker/sites.h"

#include <cstdlib>

namespace flvpicker {

// Each site's analyzer and marker table, defined in its own source file.
RunResult AnalyzeYouku(Host &, webreq::Fetcher &, webreq::Fetcher &, const SiteSettings &);
RunResult AnalyzeSixRoom(Host &, webreq::Fetcher &, webreq::Fetcher &, const SiteSettings &);
RunResult AnalyzeShuangTV(Host &, webreq::Fetcher &, webreq::Fetcher &, const SiteSettings &);
RunResult AnalyzeTudou(Host &, webreq::Fetcher &, webreq::Fetcher &, const SiteSettings &);
RunResult Analyze56(Host &, webreq::Fetcher &, webreq::Fetcher &, const SiteSettings &);
RunResult AnalyzeSina(Host &, webreq::Fetcher &, webreq::Fetcher &, const SiteSettings &);
RunResult AnalyzeOouu(Host &, webreq::Fetcher &, webreq::Fetcher &, const SiteSettings &);
namespace detail {
const settingsfile::MarkerSet &YoukuMarkers();
const settingsfile::MarkerSet &SixRoomMarkers();
const settingsfile::MarkerSet &ShuangTVMarkers();
const settingsfile::MarkerSet &TudouMarkers();
const settingsfile::MarkerSet &Site56Markers();
const settingsfile::MarkerSet &SinaMarkers();
const settingsfile::MarkerSet &OouuMarkers();
}  // namespace detail

namespace {

// Constant-initialized, so that a site file may read its row while the program starts.
constexpr Site kSites[] = {
    {SiteId::Youku, u"优酷网", Charset::Utf8, AnalyzeYouku, detail::YoukuMarkers, true, "youku", "youku"},
    {SiteId::SixRoom, u"六间房", Charset::Utf8, AnalyzeSixRoom, detail::SixRoomMarkers, true, "6room", "sixroom"},
    {SiteId::ShuangTV, u"爽TV站", Charset::Gbk, AnalyzeShuangTV, detail::ShuangTVMarkers, false, "shuangtv",
     "shuangtv"},
    {SiteId::Tudou, u"土豆网", Charset::Utf8, AnalyzeTudou, detail::TudouMarkers, false, "tudou", "tudou"},
    {SiteId::Site56, u"56网", Charset::Gbk, Analyze56, detail::Site56Markers, true, "56", "site56"},
    {SiteId::Sina, u"新浪网", Charset::Gbk, AnalyzeSina, detail::SinaMarkers, true, "sina", "sina"},
    {SiteId::Oouu, u"偶偶网", Charset::Utf8, AnalyzeOouu, detail::OouuMarkers, true, "oouu", "oouu"},
};

}  // namespace

std::span<const Site> sites()
{
    return kSites;
}

const Site &siteOf(SiteId key)
{
    for (const Site &s : kSites)
        if (s.key == key)
            return s;
    // Every key has its row; a key without one is a mistake in this file.
    std::abort();
}

const Site *siteBySample(QStringView sampleSite)
{
    for (const Site &s : kSites)
        if (sampleSite == QLatin1StringView(s.sampleSite))
            return &s;
    return nullptr;
}

}  // namespace flvpicker
