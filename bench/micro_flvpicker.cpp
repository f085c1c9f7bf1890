// flvpicker's in-process parts: every site analyzer over one big list page (the
// cutting must be linear in the page), the decoders, and the list tools' functions
// on long lists. Growth targets compare the full size with half of it in one run,
// each the median of seven repetitions. The quick parts run on larger inputs, so
// that even the half size takes 50 ms or more: a few milliseconds on a page that
// half fits in the cache grows with the cache, not with the code, and its doubling
// figure changed from run to run.

#include "benchresult.h"
#include "flvpages.h"
#include "flvpicker/analyzers.h"
#include "flvpicker/ansi.h"
#include "flvpicker/listtools.h"
#include "flvpicker/textops.h"

#include <QHash>

#include <map>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <benchmark/benchmark.h>

using namespace flv;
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
int fullEntries() { return g_quick ? 1000 : 10000; }
int fullLines() { return g_quick ? 10000 : 100000; }

// How many times the base size each benchmark runs on, chosen from its time on the
// base size so that its half size takes at least 50 ms on an ordinary machine.
int scaleOf(const std::string &name)
{
    static const std::map<std::string, int> scales = {
        {"BM_Analyzer_youku", 2},   {"BM_Analyzer_oouu", 4},     {"BM_Analyzer_sixroom", 4},
        {"BM_Analyzer_tudou", 4},   {"BM_Analyzer_shuangtv", 16}, {"BM_Analyzer_sina", 16},
        {"BM_Analyzer_site56", 16}, {"BM_Utf8ToAnsi", 4},         {"BM_FromAnsi", 16},
        {"BM_ReplaceEvery", 4},     {"BM_SplitLines", 8},         {"BM_DeleteInLines", 2},
        {"BM_RemoveAllSpaces", 2},  {"BM_TrimLines", 8},          {"BM_ReplaceInLines", 2},
        {"BM_ReversedLines", 8},
    };
    if (g_quick)
        return 1;
    const auto it = scales.find(name);
    return it == scales.end() ? 1 : it->second;
}

int siteNumber(FlvSite s)
{
    switch (s) {
    case FlvSite::Youku: return SiteYouku;
    case FlvSite::SixRoom: return SiteSixRoom;
    case FlvSite::ShuangTV: return SiteShuangTV;
    case FlvSite::Tudou: return SiteTudou;
    case FlvSite::Site56: return Site56;
    case FlvSite::Sina: return SiteSina;
    case FlvSite::Oouu: return SiteOouu;
    }
    return NoSite;
}

void BM_Analyzer(benchmark::State &state, FlvSite site)
{
    SiteSettings settings = SiteSettings::defaults();
    const benchpages::BigListPage pages =
        benchpages::bigListPage(site, int(state.range(0)), kEntryBytes, settings.site56);
    qsizetype lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FakeHost host;
        host.edit1 = pages.typedAddress;
        SamePage list(pages.listPage), episode(pages.episodePage);
        state.ResumeTiming();
        RunAnalyzer(siteNumber(site), host, list, episode, settings);
        lines = host.memo2.size();
    }
    state.counters["lines"] = double(lines);
    state.counters["page_MB"] = double(pages.listPage.size()) / 1e6;
}

QByteArray utf8Page(int entries)
{
    return benchpages::bigListPage(FlvSite::Youku, entries, kEntryBytes, {}).listPage;
}

void BM_Utf8ToAnsi(benchmark::State &state)
{
    const QByteArray page = utf8Page(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Utf8ToAnsi(page));
}

void BM_FromAnsi(benchmark::State &state)
{
    const QByteArray page = Utf8ToAnsi(utf8Page(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(FromAnsi(page));
}

void BM_ReplaceEvery(benchmark::State &state)
{
    const QByteArray page = Utf8ToAnsi(utf8Page(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReplaceEvery(page, "V_TITLE", "v-title"));
}

void BM_MarkerScan(benchmark::State &state)
{
    // Every entry found by MarkerPos/TextFrom the way the analyzers walk a page.
    const QByteArray page = Utf8ToAnsi(utf8Page(int(state.range(0))));
    const QByteArray marker = "<a rel=\"priv\" href=\"";
    for (auto _ : state) {
        qsizetype found = 0;
        QByteArrayView rest(page);
        for (qsizetype at; (at = rest.indexOf(marker)) >= 0; ++found)
            rest = rest.sliced(at + marker.size());
        benchmark::DoNotOptimize(found);
    }
}

QString memoText(int lines)
{
    QString text;
    text.reserve(qsizetype(lines) * 40);
    for (int n = 1; n <= lines; ++n)
        text += QStringLiteral("  ") + benchpages::episodeTitle(n) + QStringLiteral("$\"XMTAxNjM0%1\" \r\n").arg(n);
    return text;
}

void BM_Tool(benchmark::State &state, int tool)
{
    const QString text = memoText(int(state.range(0)));
    for (auto _ : state) {
        switch (tool) {
        case 0: benchmark::DoNotOptimize(SplitLines(text)); break;
        case 1: benchmark::DoNotOptimize(DeleteInLines(text, QStringLiteral("xmta"))); break;
        case 2: benchmark::DoNotOptimize(RemoveAllSpaces(text)); break;
        case 3: benchmark::DoNotOptimize(TrimLines(text)); break;
        case 4: benchmark::DoNotOptimize(ReplaceInLines(text, QStringLiteral("xmta"), QStringLiteral("YMTA"))); break;
        case 5: benchmark::DoNotOptimize(ReversedLines(text)); break;
        }
    }
}

const char *const kToolNames[] = {"SplitLines", "DeleteInLines", "RemoveAllSpaces", "TrimLines", "ReplaceInLines",
                                  "ReversedLines"};

std::string arg(const char *name, int n)
{
    return std::string(name) + "/" + std::to_string(n);
}

}  // namespace

int main(int argc, char **argv)
{
    g_quick = bench::takeQuickFlag(argc, argv);
#ifdef __GLIBC__
    // glibc serves a block above its mmap threshold (which moves up to 32 MB as blocks
    // are freed) from fresh pages each time: the full size then paid a page fault per
    // page on every call while the half size reused its memory, and its doubling
    // figure measured the allocator. One fixed threshold above every input, and no
    // trimming, give both sizes the same reused memory.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
#endif
    // Two more than the other growth figures: a single call here is short enough for a
    // neighbour on a shared machine to double it now and then.
    const int repetitions = g_quick ? 1 : bench::kGrowthRepetitions + 2;
    // Each benchmark's full size; the half size runs too.
    std::map<std::string, int> full;
    auto add = [&](const std::string &name, int base, auto... fn) {
        full[name] = base * scaleOf(name);
        benchmark::RegisterBenchmark(name.c_str(), fn...)
            ->Arg(full[name] / 2)->Arg(full[name])->Repetitions(repetitions)->Unit(benchmark::kMillisecond);
    };

    for (FlvSite site : benchpages::allFlvSites())
        add("BM_Analyzer_" + benchpages::siteName(site).toStdString(), fullEntries(), BM_Analyzer, site);
    using Fn = void (*)(benchmark::State &);
    const std::pair<const char *, Fn> decoders[] = {{"BM_Utf8ToAnsi", BM_Utf8ToAnsi}, {"BM_FromAnsi", BM_FromAnsi},
                                                    {"BM_ReplaceEvery", BM_ReplaceEvery}, {"BM_MarkerScan", BM_MarkerScan}};
    for (const auto &fn : decoders)
        add(fn.first, fullEntries(), fn.second);
    for (int tool = 0; tool < 6; ++tool)
        add(std::string("BM_") + kToolNames[tool], fullLines(), BM_Tool, tool);

    bench::MedianTimeReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter))
        return 2;

    auto growth = [&](const QString &target, const std::string &bm, double limit) {
        const int n = full[bm];
        if (reporter.has(arg(bm.c_str(), n)))
            bench::printGrowth(target, reporter.secondsOf(arg(bm.c_str(), n / 2)), reporter.secondsOf(arg(bm.c_str(), n)), limit);
    };
    auto pageSize = [&](const std::string &bm) {
        const int n = full[bm];
        return QStringLiteral("%1 entries, %2 MB page").arg(n).arg(n * kEntryBytes / 1e6, 0, 'f', 1);
    };
    for (FlvSite site : benchpages::allFlvSites()) {
        const std::string bm = "BM_Analyzer_" + benchpages::siteName(site).toStdString();
        growth(QStringLiteral("T3 flvpicker %1 analyzer, %2").arg(benchpages::siteName(site), pageSize(bm)), bm, 0);
    }
    growth(QStringLiteral("T3 flvpicker UTF-8 decoding, ") + pageSize("BM_Utf8ToAnsi"), "BM_Utf8ToAnsi", 0);
    growth(QStringLiteral("T3 flvpicker GBK decoding, ") + pageSize("BM_FromAnsi"), "BM_FromAnsi", 0);
    growth(QStringLiteral("T3 flvpicker ReplaceEvery, ") + pageSize("BM_ReplaceEvery"), "BM_ReplaceEvery", 0);
    for (int tool = 0; tool < 6; ++tool) {
        const std::string bm = std::string("BM_") + kToolNames[tool];
        growth(QStringLiteral("T2 flvpicker core %1, %2 lines").arg(QLatin1String(kToolNames[tool])).arg(full[bm]), bm,
               bench::kFullSizeLimitSeconds);
    }
    return 0;
}
