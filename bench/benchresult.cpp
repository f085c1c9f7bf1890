#include "benchresult.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <cstring>
#include <limits>

namespace bench {

void printResult(const QString &target, const QString &figure, const QString &limit, bool pass)
{
    // The benchmark library's report goes through std::cout and may end without a line
    // break after its colour codes; a result line must start a line of its own.
    std::cout << std::flush;
    std::printf("\n");
    std::printf("RESULT\t%s\t%s\t%s\t%s\n", target.toUtf8().constData(), figure.toUtf8().constData(),
                limit.toUtf8().constData(), pass ? "PASS" : "FAIL");
    std::fflush(stdout);
}

void printSkip(const QString &target, const QString &limit, const QString &why)
{
    std::cout << std::flush;
    std::printf("\n");
    std::printf("RESULT\t%s\tskipped: %s\t%s\tSKIP\n", target.toUtf8().constData(), why.toUtf8().constData(),
                limit.toUtf8().constData());
    std::fflush(stdout);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

bool takeQuickFlag(int &argc, char **argv)
{
    bool quick = false;
    int out = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
            continue;
        }
        argv[out++] = argv[i];
    }
    argc = out;
    return quick;
}

QString seconds(double s)
{
    if (s < 0.1)
        return QString::number(s * 1000.0, 'f', s < 0.01 ? 2 : 1) + QStringLiteral(" ms");
    return QString::number(s, 'f', 3) + QStringLiteral(" s");
}

QString ratio(double r)
{
    return QString::number(r, 'f', 2) + QStringLiteral("×");
}

void printGrowth(const QString &target, double halfSeconds, double fullSeconds, double fullLimitSeconds)
{
    const double growth = halfSeconds > 0 ? fullSeconds / halfSeconds : std::numeric_limits<double>::infinity();
    const bool timed = fullLimitSeconds > 0;
    const bool pass = (!timed || fullSeconds < fullLimitSeconds) && growth <= kDoublingLimit;
    const QString limit = QStringLiteral("doubling ≤ ") + ratio(kDoublingLimit);
    printResult(target, seconds(fullSeconds) + QStringLiteral(", doubling ") + ratio(growth),
                timed ? QStringLiteral("< ") + seconds(fullLimitSeconds) + QStringLiteral(", ") + limit : limit, pass);
}

void MedianTimeReporter::ReportRuns(const std::vector<Run> &runs)
{
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs) {
        if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations == 0)
            continue;
        std::string name = r.run_name.function_name;
        if (!r.run_name.args.empty())
            name += "/" + r.run_name.args;
        // Processor time, not wall time: on a shared machine a repetition's wall time
        // also counts the waits for a processor, which have nothing to do with the size.
        m_times[name].push_back(r.cpu_accumulated_time / double(r.iterations));
    }
}

double MedianTimeReporter::secondsOf(const std::string &nameWithArgs) const
{
    auto it = m_times.find(nameWithArgs);
    return it == m_times.end() ? std::numeric_limits<double>::infinity() : median(it->second);
}

bool runBenchmarks(int argc, char **argv, MedianTimeReporter &reporter)
{
    // Repetitions of the half and the full size take turns, so that a change in the
    // machine's load during the run moves both alike.
    std::vector<char *> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    argc = int(args.size());
    args.push_back(nullptr);
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}

}  // namespace bench
