#pragma once
// What every benchmark reports: one line per target, "RESULT<TAB>target<TAB>figure<TAB>
// limit<TAB>PASS|FAIL", which bench/run.sh gathers into its table. Figures are taken
// within one process run, as ratios or growth rates, so that a busy machine moves
// both sides of a comparison alike.

#include <QString>

#include "pairtiming.h"

#include <vector>

namespace bench {

// Growth limit for doubling the input, and the time limit at the full size.
inline constexpr double kDoublingLimit = 2.3;
inline constexpr double kFullSizeLimitSeconds = 1.0;
// Repetitions of a T1 comparison (the floor and each screen's run in every one). A
// loopback run takes a tenth of a second and its floor moves by up to a fifth from run
// to run on two processors: three left the fastest of each to chance.
inline constexpr int kLoopbackRepeats = 7;

void printResult(const QString &target, const QString &figure, const QString &limit, bool pass);
// A target that could not be measured here (no X server): SKIP, never a failure.
void printSkip(const QString &target, const QString &limit, const QString &why);

// The middle value (the mean of the two middle ones for an even count); 0 when empty.
double median(std::vector<double> values);
// Pairs of every growth figure taken in child runs (a half-size and a full-size run
// side by side): the median of their ratios is taken, so that one slow or fast run
// cannot turn the verdict.
inline constexpr int kGrowthRepetitions = benchtiming::kGrowthPairs;

// "--quick" anywhere in argv: small sizes for CI. Removes it from argv.
bool takeQuickFlag(int &argc, char **argv);
// `flag` anywhere in argv; removes it from argv.
bool takeFlag(int &argc, char **argv, const char *flag);

QString seconds(double s);  // "0.123 s" or "12.3 ms"
QString ratio(double r);    // "1.08×"

// One growth target: the time on the full input and on half of it.
// Prints "<full time>, doubling <growth>" against "< 1 s, doubling ≤ 2.3×"; a
// fullLimitSeconds of 0 checks the growth alone.
void printGrowth(const QString &target, double halfSeconds, double fullSeconds,
                 double fullLimitSeconds = kFullSizeLimitSeconds);
// The same from timings in pairs: the growth is the median of the per-pair ratios.
void printGrowth(const QString &target, const benchtiming::PairedGrowth &g,
                 double fullLimitSeconds = kFullSizeLimitSeconds);
// The same from figures a child run measured: the full size's time and the growth.
void printGrowthFigure(const QString &target, double fullSeconds, double growth,
                       double fullLimitSeconds = kFullSizeLimitSeconds);

}  // namespace bench
