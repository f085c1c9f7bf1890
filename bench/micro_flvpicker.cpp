// flvpicker's in-process parts: every site analyzer over one big list page (the
// cutting must be linear in the page), the decoders, and the list tools' functions
// on long lists. Growth targets compare the full size with half of it in one run:
// seven pairs of a half-size and a full-size timing side by side on one processor,
// the fastest of each size taken (bench/pairtiming.h). The quick parts run on larger inputs, so
// that even the half size takes 50 ms or more: a few milliseconds on a page that
// half fits in the cache grows with the cache, not with the code, and its doubling
// figure changed from run to run.

#include "benchresult.h"
#include "flvpages.h"
#include "flvpicker/analyzers.h"
#include "flvpicker/ansi.h"
#include "collect/lines.h"
#include "flvpicker/listtools.h"
#include "flvpicker/sites.h"
#include "flvpicker/textops.h"

#include <QHash>

#include "pairtiming.h"

#include <cstdio>
#include <functional>
#include <vector>
#include <map>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace flvpicker;
using benchpages::FlvSite;

namespace {

bool g_quick = false;

// The window's boxes as plain values.
class FakeHost final : public Host {
public:
    QByteArray edit1, edit3 = "1";
    QList<QByteArray> memo1, memo2;
    QByteArray readAddress() override { return edit1; }
    QByteArray readPageCount() override { return edit3; }
    void writeAddress(const QByteArray &t) override { edit1 = t; }
    void writePageCount(const QByteArray &t) override { edit3 = t; }
    void clearTitles() override { memo1.clear(); }
    void clearEpisodeLines() override { memo2.clear(); }
    void appendTitle(const QByteArray &l) override { memo1.append(l); }
    void appendEpisodeLine(const QByteArray &l) override { memo2.append(l); }
    void message(const QString &, const QString &) override {}
};

// Always the same page, as a server that answers every address with it.
class SamePage final : public webreq::Fetcher {
public:
    explicit SamePage(QByteArray page) : m_page(std::move(page)) {}
    webreq::Reply get(const QString &) override { return webreq::Reply::success(m_page); }

private:
    QByteArray m_page;
};

constexpr int kEntryBytes = 400;  // 10,000 entries make a 4 MB page
int fullEntries()
{
    return g_quick ? 1000 : 10000;
}
int fullLines()
{
    return g_quick ? 10000 : 100000;
}

// How many times the base size each benchmark runs on, chosen from its time on the
// base size so that its half size takes at least 50 ms on an ordinary machine.
int scaleOf(const std::string &name)
{
    static const std::map<std::string, int> scales = {
        {"BM_Analyzer_youku", 2},     {"BM_Analyzer_oouu", 4},  {"BM_Analyzer_sixroom", 4}, {"BM_Analyzer_tudou", 4},
        {"BM_Analyzer_shuangtv", 16}, {"BM_Analyzer_sina", 16}, {"BM_Analyzer_site56", 16}, {"BM_Utf8ToAnsi", 4},
        {"BM_FromAnsi", 16},          {"BM_ReplaceEvery", 4},   {"BM_SplitLines", 8},       {"BM_DeleteInLines", 2},
        {"BM_RemoveAllSpaces", 2},    {"BM_TrimLines", 8},      {"BM_ReplaceInLines", 2},   {"BM_ReversedLines", 8},
    };
    if (g_quick)
        return 1;
    const auto it = scales.find(name);
    return it == scales.end() ? 1 : it->second;
}

SiteId siteKey(FlvSite s)
{
    switch (s) {
    case FlvSite::Youku:
        return SiteId::Youku;
    case FlvSite::SixRoom:
        return SiteId::SixRoom;
    case FlvSite::ShuangTV:
        return SiteId::ShuangTV;
    case FlvSite::Tudou:
        return SiteId::Tudou;
    case FlvSite::Site56:
        return SiteId::Site56;
    case FlvSite::Sina:
        return SiteId::Sina;
    case FlvSite::Oouu:
        return SiteId::Oouu;
    }
    return SiteId::Youku;
}

// Keeps every result alive, so that the compiler cannot drop a call.
volatile qsizetype g_sink = 0;

// Reads through a buffer twice the size of the last-level cache, so that a call
// finds none of its input there. The half-size pages (32 MB) could stay in a 32 MB
// cache from one call to the next and the full-size ones could not: the sina
// analyzer's doubling then read 2.08-2.30x with its full size as fast as ever.
void evictCaches()
{
    if (g_quick)  // small sizes only show that the figures run
        return;
    static std::vector<char> buffer(size_t(128) << 20, 1);
    qsizetype sum = 0;
    for (size_t i = 0; i < buffer.size(); i += 64)
        sum += buffer[i];
    g_sink = g_sink + sum;
}

// The analyzer over a list page of `entries` entries; a fresh host for each call,
// outside the timing.
benchtiming::TimedCall analyzerCall(FlvSite site, int entries)
{
    auto settings = std::make_shared<SiteSettings>(SiteSettings::defaults());
    auto pages = std::make_shared<benchpages::BigListPage>(
        benchpages::bigListPage(site, entries, kEntryBytes, settings->base(SiteId::Site56)));
    return [site, settings, pages] {
        FakeHost host;
        host.edit1 = pages->typedAddress;
        SamePage list(pages->listPage), episode(pages->episodePage);
        evictCaches();
        const double cpu = benchtiming::cpuOf([&] { runAnalyzer(siteKey(site), list, episode, *settings, host); });
        g_sink = g_sink + host.memo2.size();
        return cpu;
    };
}

QByteArray utf8Page(int entries)
{
    return benchpages::bigListPage(FlvSite::Youku, entries, kEntryBytes, {}).listPage;
}

// One call of `fn` on `input`, its result kept until the timing has ended.
template<typename Input, typename Fn>
benchtiming::TimedCall callOn(Input input, Fn fn)
{
    auto in = std::make_shared<Input>(std::move(input));
    return [in, fn] {
        double cpu = 0;
        evictCaches();
        {
            const double start = benchtiming::threadCpuSeconds();
            const auto out = fn(*in);
            cpu = benchtiming::threadCpuSeconds() - start;
            g_sink = g_sink + qsizetype(out.size());
        }
        return cpu;
    };
}

QString memoText(int lines)
{
    QString text;
    text.reserve(qsizetype(lines) * 40);
    for (int n = 1; n <= lines; ++n)
        text += QStringLiteral("  ") + benchpages::episodeTitle(n) + QStringLiteral("$\"XMTAxNjM0%1\" \r\n").arg(n);
    return text;
}

benchtiming::TimedCall toolCall(int tool, int lines)
{
    QString text = memoText(lines);
    switch (tool) {
    case 0:
        return callOn(std::move(text), [](const QString &t) { return collect::splitLines(t).lines; });
    case 1:
        return callOn(std::move(text), [](const QString &t) { return deleteInLines(t, QStringLiteral("xmta")); });
    case 2:
        return callOn(std::move(text), [](const QString &t) { return removeAllSpaces(t); });
    case 3:
        return callOn(std::move(text), [](const QString &t) { return trimLines(t); });
    case 4:
        return callOn(std::move(text), [](const QString &t) {
            return replaceInLines(t, QStringLiteral("xmta"), QStringLiteral("YMTA"));
        });
    default:
        return callOn(std::move(text), [](const QString &t) { return reversedLines(t); });
    }
}

const char *const kToolNames[]
    = {"SplitLines", "DeleteInLines", "RemoveAllSpaces", "TrimLines", "ReplaceInLines", "ReversedLines"};

}  // namespace

int main(int argc, char **argv)
{
    g_quick = bench::takeQuickFlag(argc, argv);
    bench::takeFlag(argc, argv, "--growth");  // every figure here is a growth figure
#ifdef __GLIBC__
    // glibc serves a block above its mmap threshold (which moves up to 32 MB as blocks
    // are freed) from fresh pages each time: the full size then paid a page fault per
    // page on every call while the half size reused its memory, and its doubling
    // figure measured the allocator. One fixed threshold above every input, and no
    // trimming, give both sizes the same reused memory.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
#endif
    const int cpu = g_quick ? -1 : benchtiming::pinToQuietCpu();
    std::printf("growth figures on processor %d (-1: not bound)\n", cpu);
    const int pairs = g_quick ? 1 : benchtiming::kGrowthPairs;
    const double minSeconds = g_quick ? 0 : benchtiming::kMinTimingSeconds;

    // A page target's name from its full size.
    auto page = [](const QString &what) {
        return [what](int n) {
            return QStringLiteral("T3 flvpicker %1, %2 entries, %3 MB page")
                .arg(what)
                .arg(n)
                .arg(n * kEntryBytes / 1e6, 0, 'f', 1);
        };
    };
    // One growth target: both sizes' inputs are made first, then timed in pairs.
    auto growth = [&](const std::function<QString(int)> &target, const std::string &name, int base,
                      const std::function<benchtiming::TimedCall(int)> &make, double limit) {
        const int full = base * scaleOf(name);
        const benchtiming::TimedCall halfCall = make(full / 2), fullCall = make(full);
        const benchtiming::PairedGrowth g = benchtiming::measurePairs(halfCall, fullCall, pairs, minSeconds);
        std::printf(
            "%s/%d: %.1f ms, /%d: %.1f ms (fastest of %d pairs of %d call(s)), growth %.3f, ratios' median %.3f\n",
            name.c_str(), full / 2, g.halfSeconds * 1e3, full, g.fullSeconds * 1e3, g.pairs, g.callsPerTiming, g.growth,
            g.medianRatio);
        bench::printGrowth(target(full), g, limit);
    };
    for (FlvSite site : benchpages::allFlvSites())
        growth(
            page(benchpages::siteName(site) + QStringLiteral(" analyzer")),
            "BM_Analyzer_" + benchpages::siteName(site).toStdString(), fullEntries(),
            [site](int n) { return analyzerCall(site, n); }, 0);
    growth(
        page(QStringLiteral("UTF-8 decoding")), "BM_Utf8ToAnsi", fullEntries(),
        [](int n) { return callOn(utf8Page(n), [](const QByteArray &p) { return utf8ToGbk(p); }); }, 0);
    growth(
        page(QStringLiteral("GBK decoding")), "BM_FromAnsi", fullEntries(),
        [](int n) { return callOn(utf8ToGbk(utf8Page(n)), [](const QByteArray &p) { return fromGbk(p); }); }, 0);
    growth(
        page(QStringLiteral("ReplaceEvery")), "BM_ReplaceEvery", fullEntries(),
        [](int n) {
            return callOn(utf8ToGbk(utf8Page(n)),
                          [](const QByteArray &p) { return replaceEvery(p, "V_TITLE", "v-title"); });
        },
        0);
    for (int tool = 0; tool < 6; ++tool) {
        const QString what = QLatin1String(kToolNames[tool]);
        growth([what](int n) { return QStringLiteral("T2 flvpicker core %1, %2 lines").arg(what).arg(n); },
               std::string("BM_") + kToolNames[tool], fullLines(), [tool](int n) { return toolCall(tool, n); },
               bench::kFullSizeLimitSeconds);
    }
    return 0;
}
