/*
 * One constant table ties each site's key to its caption, charset, analyzer, markers, texts and
 * addresses, and the functions here are lookups over it. They scan the rows in order, and the
 * pointers and references they return stay valid for the whole run because the table is static.
 * The site files read their own rows during start-up, while the table in turn points at the
 * analyzers and marker functions those files define.
 */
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

// Rows share these two texts, which is why failureLines has to drop repeats.
const char16_t kDeletedOrError[] = u"此片已经删除或采集出错!请手动检查!";
const char16_t kDeleted[] = u"此片已经删除!";

// Constant-initialized, so that a site file may read its row while the program starts.
constexpr Site kSites[] = {
    {SiteId::Youku, u"优酷网", Charset::Utf8, analyzeYouku, detail::youkuMarkers, true, "youku", "youku",
     kDeletedOrError, nullptr, nullptr},
    {SiteId::SixRoom, u"六间房", Charset::Utf8, analyzeSixRoom, detail::sixRoomMarkers, true, "6room", "sixroom",
     kDeleted, "sixroom", "http://www.6.cn/"},
    {SiteId::ShuangTV, u"爽TV站", Charset::Gbk, analyzeShuangTV, detail::shuangTVMarkers, false, "shuangtv", "shuangtv",
     kDeletedOrError, "shuangtv", "http://www.shuangtv.net/"},
    {SiteId::Tudou, u"土豆网", Charset::Utf8, analyzeTudou, detail::tudouMarkers, false, "tudou", "tudou", nullptr,
     "tudou", "http://www.tudou.com/"},
    {SiteId::Site56, u"56网", Charset::Gbk, analyze56, detail::site56Markers, true, "56", "site56", kDeleted, "site56",
     "http://www.56.com/"},
    {SiteId::Sina, u"新浪网", Charset::Gbk, analyzeSina, detail::sinaMarkers, true, "sina", "sina", nullptr, nullptr,
     nullptr},
    {SiteId::Oouu, u"偶偶网", Charset::Utf8, analyzeOouu, detail::oouuMarkers, true, "oouu", "oouu", kDeleted, nullptr,
     nullptr},
};

}  // namespace

// The span refers to the table itself, so callers see the rows in their written order and copy
// nothing.
std::span<const Site> sites()
{
    return kSites;
}

// Site files call this while the program starts, so a key without a row stops the program then,
// not at the first run of that site.
const Site &siteOf(SiteId key)
{
    for (const Site &s : kSites)
        if (s.key == key)
            return s;
    // Every key has its row; a key without one is a mistake in this file.
    std::abort();
}

QStringList failureLines()
{
    QStringList lines;
    // Repeats are found by comparing the text. Rows without a failure line are skipped, so the
    // present table gives two lines, kDeletedOrError first.
    for (const Site &s : kSites)
        if (s.failureLine && !lines.contains(QString::fromUtf16(s.failureLine)))
            lines.append(QString::fromUtf16(s.failureLine));
    return lines;
}

const Site *siteBySample(QStringView sampleSite)
{
    // The match is exact and uses sampleSite, not commandName: "site56" finds its row, while "56"
    // gives nullptr.
    for (const Site &s : kSites)
        if (sampleSite == QLatin1StringView(s.sampleSite))
            return &s;
    return nullptr;
}

}  // namespace flvpicker
