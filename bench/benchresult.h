#pragma once
// What every benchmark reports: one line per target, "RESULT<TAB>target<TAB>figure<TAB>
// limit<TAB>PASS|FAIL", which bench/run.sh gathers into its table. Figures are taken
// within one process run, as ratios or growth rates, so that a busy machine moves
// both sides of a comparison alike.

#include <QString>

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

// Growth limit for doubling the input, and the time limit at the full size.
inline constexpr double kDoublingLimit = 2.3;
inline constexpr double kFullSizeLimitSeconds = 1.0;

void printResult(const QString &target, const QString &figure, const QString &limit, bool pass);
// A target that could not be measured here (no X server): SKIP, never a failure.
void printSkip(const QString &target, const QString &limit, const QString &why);

// The middle value (the mean of the two middle ones for an even count); 0 when empty.
double median(std::vector<double> values);
// Repetitions of every growth figure: the median of this many is taken, so that one
// slow or fast repetition cannot turn the verdict.
inline constexpr int kGrowthRepetitions = 5;

// "--quick" anywhere in argv: small sizes for CI. Removes it from argv.
bool takeQuickFlag(int &argc, char **argv);

QString seconds(double s);  // "0.123 s" or "12.3 ms"
QString ratio(double r);    // "1.08×"

// One growth target: the time on the full input and on half of it.
// Prints "<full time>, doubling <growth>" against "< 1 s, doubling ≤ 2.3×"; a
// fullLimitSeconds of 0 checks the growth alone.
void printGrowth(const QString &target, double halfSeconds, double fullSeconds,
                 double fullLimitSeconds = kFullSizeLimitSeconds);

// Collects, for every benchmark instance ("BM_Name/arg"), the median repetition's
// processor time per iteration in seconds; prints the usual console report as well.
class MedianTimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override;
    double secondsOf(const std::string &nameWithArgs) const;
    bool has(const std::string &nameWithArgs) const { return m_times.count(nameWithArgs) != 0; }

private:
    std::map<std::string, std::vector<double>> m_times;
};

// Runs every registered benchmark with the reporter; false when one of them failed.
bool runBenchmarks(int argc, char **argv, MedianTimeReporter &reporter);

}  // namespace bench
