#include "flvpicker/sites.h"

#include <cstdlib>

namespace flvpicker {

// Each site's analyzer and marker table, defined in its own source file.
RunResult analyzeYouku(webreq::Fetcher &, webreq::Fetcher &, const SiteSettings &, Host &);
RunResult analyzeSixRoom(webreq::Fetcher &, webreq::Fetcher &, const SiteSettings &, Host &);
RunResult analyzeShuangTV(webreq::Fetcher &, webreq::Fetcher &, const SiteSettings &, Host &);
RunResult analyzeTudou(webreq::Fetcher &, webreq::Fetcher &, const SiteSettings &, Host &);
RunResult analyze56(webreq::Fetcher &, webreq::Fetcher &, const SiteSettings &, Host &);
RunResult analyzeSina(webreq::Fetcher &, webreq::Fetcher &, const SiteSettings &, Host &);
RunResult analyzeOouu(webreq::Fetcher &, webreq::Fetcher &, const SiteSettings &, Host &);
namespace detail {
const settingsfile::MarkerSet &youkuMarkers();
const settingsfile::MarkerSet &sixRoomMarkers();
const settingsfile::MarkerSet &shuangTVMarkers();
const settingsfile::MarkerSet &tudouMarkers();
const settingsfile::MarkerSet &site56Markers();
const settingsfile::MarkerSet &sinaMarkers();
const settingsfile::MarkerSet &oouuMarkers();
}  // namespace detail

namespace {

// Constant-initialized, so that a site file may read its row while the program starts.
constexpr Site kSites[] = {
    {SiteId::Youku, u"优酷网", Charset::Utf8, analyzeYouku, detail::youkuMarkers, true, "youku", "youku"},
    {SiteId::SixRoom, u"六间房", Charset::Utf8, analyzeSixRoom, detail::sixRoomMarkers, true, "6room", "sixroom"},
    {SiteId::ShuangTV, u"爽TV站", Charset::Gbk, analyzeShuangTV, detail::shuangTVMarkers, false, "shuangtv",
     "shuangtv"},
    {SiteId::Tudou, u"土豆网", Charset::Utf8, analyzeTudou, detail::tudouMarkers, false, "tudou", "tudou"},
    {SiteId::Site56, u"56网", Charset::Gbk, analyze56, detail::site56Markers, true, "56", "site56"},
    {SiteId::Sina, u"新浪网", Charset::Gbk, analyzeSina, detail::sinaMarkers, true, "sina", "sina"},
    {SiteId::Oouu, u"偶偶网", Charset::Utf8, analyzeOouu, detail::oouuMarkers, true, "oouu", "oouu"},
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
