/*
 * Formats benchmark figures, decides whether a growth figure passes, and prints the tab-separated
 * result lines. Both printGrowth forms reduce their input to a full-size time and a growth ratio
 * for printGrowthFigure, which gives the verdict and prints through printResult. The remaining
 * functions are independent helpers for flags, medians and number formats.
 */
#include "benchresult.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <cstring>
#include <limits>

namespace bench {

void printResult(const QString &target, const QString &figure, const QString &limit, bool pass)
{
    // A benchmark's own report may go through std::cout and end without a line break;
    // a result line must start a line of its own.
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
    // Sorted 1, 2, 3 gives 2; sorted 1, 2, 3, 4 gives (2 + 3) / 2 = 2.5.
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

bool takeQuickFlag(int &argc, char **argv)
{
    return takeFlag(argc, argv, "--quick");
}

// Closes the gaps in place by moving the kept arguments forward, so repeated flags all go and the
// order of the rest stays. Entries from the new argc on are leftovers and must not be read.
bool takeFlag(int &argc, char **argv, const char *flag)
{
    bool found = false;
    int out = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) == 0) {
            found = true;
            continue;
        }
        argv[out++] = argv[i];
    }
    argc = out;
    return found;
}

QString seconds(double s)
{
    // 0.0053 becomes "5.30 ms", 0.0123 becomes "12.3 ms" and 0.25 becomes "0.250 s".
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
    // A half-size time of zero gives no usable ratio; infinity makes the target fail instead of
    // dividing by zero.
    printGrowthFigure(target, fullSeconds,
                      halfSeconds > 0 ? fullSeconds / halfSeconds : std::numeric_limits<double>::infinity(),
                      fullLimitSeconds);
}

void printGrowth(const QString &target, const benchtiming::PairedGrowth &g, double fullLimitSeconds)
{
    printGrowthFigure(target, g.fullSeconds, g.growth > 0 ? g.growth : std::numeric_limits<double>::infinity(),
                      fullLimitSeconds);
}

void printGrowthFigure(const QString &target, double fullSeconds, double growth, double fullLimitSeconds)
{
    const bool timed = fullLimitSeconds > 0;
    // The verdict uses the unrounded growth: 2.304 fails although it is printed as 2.30. The time
    // must stay strictly below its limit, while growth may equal its own.
    const bool pass = (!timed || fullSeconds < fullLimitSeconds) && growth <= kDoublingLimit;
    const QString limit = QStringLiteral("doubling ≤ ") + ratio(kDoublingLimit);
    printResult(target, seconds(fullSeconds) + QStringLiteral(", doubling ") + ratio(growth),
                timed ? QStringLiteral("< ") + seconds(fullLimitSeconds) + QStringLiteral(", ") + limit : limit, pass);
}

}  // namespace bench
