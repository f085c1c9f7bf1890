#pragma once
// Growth figures: the half and the full size timed side by side, in processor time of
// the calling thread, on one processor. Header-only, so that the window runners (which
// link only the program's window) and the drivers measure alike.
//
// Why pairs, and why the fastest timing of each size: on a shared machine a
// neighbour's load only ever slows a call (a wait for the memory bus, a cache another
// process emptied), never speeds it up, and it comes and goes within a second. A median
// of each size, or the median of per-pair ratios, still moved by 20-40 % when a
// neighbour's build ran for a whole minute. The half and the full size take turns, the
// order alternating from pair to pair, so that both meet the same quiet moments; the
// fastest of each is the call a neighbour disturbed least, and their ratio is the
// code's own growth.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#endif
#include <time.h>

namespace benchtiming {

// The calling thread's processor time: on a shared machine the wall time also counts
// the waits for a processor, which have nothing to do with the size.
inline double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

inline double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

// Binds the calling thread (and the threads it starts later) to the processor that
// was idlest over a short look, so that the scheduler neither moves the measured calls
// between processors (a cold cache on every move) nor puts them where a neighbour
// keeps one busy. Returns the processor, or -1 where this cannot be done (not Linux),
// and the figures are then taken unbound.
inline int pinToQuietCpu()
{
#if defined(__linux__)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return -1;
    // Idle and I/O-wait ticks of each processor, from /proc/stat.
    auto idleTicks = [] {
        std::vector<std::pair<int, unsigned long long>> out;
        std::ifstream stat("/proc/stat");
        std::string line;
        while (std::getline(stat, line)) {
            if (line.compare(0, 3, "cpu") != 0 || line.size() < 4 || line[3] < '0' || line[3] > '9')
                continue;
            std::istringstream in(line.substr(3));
            int cpu = -1;
            unsigned long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0;
            in >> cpu >> user >> nice >> system >> idle >> iowait;
            out.emplace_back(cpu, idle + iowait);
        }
        return out;
    };
    const auto before = idleTicks();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const auto after = idleTicks();
    int best = -1;
    unsigned long long bestIdle = 0;
    for (const auto &[cpu, ticks] : after) {
        if (cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &allowed))
            continue;
        const auto was
            = std::find_if(before.begin(), before.end(), [cpu = cpu](const auto &p) { return p.first == cpu; });
        const unsigned long long idle = was == before.end() ? 0 : ticks - was->second;
        if (best < 0 || idle > bestIdle) {
            best = cpu;
            bestIdle = idle;
        }
    }
    if (best < 0)
        return -1;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(best, &one);
    return sched_setaffinity(0, sizeof one, &one) == 0 ? best : -1;
#else
    return -1;
#endif
}

// One call of the measured code at one size; returns the processor seconds of the
// part that counts (set-up before it, such as filling a box, is not timed).
using TimedCall = std::function<double()>;

struct PairedGrowth {
    double halfSeconds = 0;  // fastest processor time of one half-size call
    double fullSeconds = 0;  // the same at the full size
    double growth = 0;       // fullSeconds / halfSeconds
    double medianRatio = 0;  // median of the per-pair ratios, shown beside it
    int pairs = 0;
    int callsPerTiming = 1;  // calls summed in each timing, so that each is >= minSeconds
};

inline constexpr int kGrowthPairs = 7;
inline constexpr double kMinTimingSeconds = 0.05;

// Times `pairs` pairs of (half, full) (at least one). Each timing sums as many calls as make the
// half size take at least `minSeconds` (the same count at both sizes); the order within
// a pair alternates, so that neither size always runs on the cache the other left.
inline PairedGrowth measurePairs(const TimedCall &half, const TimedCall &full, int pairs = kGrowthPairs,
                                 double minSeconds = kMinTimingSeconds)
{
    PairedGrowth g;
    pairs = std::max(pairs, 1);
    // One call of each first: the first call pays for the pages and the caches.
    const double once = half();
    full();
    g.callsPerTiming = once >= minSeconds || once <= 0 ? 1 : int(std::ceil(minSeconds / once * 1.2));
    auto timing = [&](const TimedCall &call) {
        double sum = 0;
        for (int i = 0; i < g.callsPerTiming; ++i)
            sum += call();
        return sum;
    };
    std::vector<double> halves, fulls, ratios;
    for (int p = 0; p < pairs; ++p) {
        double h, f;
        if (p % 2 == 0) {
            h = timing(half);
            f = timing(full);
        } else {
            f = timing(full);
            h = timing(half);
        }
        halves.push_back(h / g.callsPerTiming);
        fulls.push_back(f / g.callsPerTiming);
        ratios.push_back(h > 0 ? f / h : 0);
    }
    g.halfSeconds = *std::min_element(halves.begin(), halves.end());
    g.fullSeconds = *std::min_element(fulls.begin(), fulls.end());
    g.growth = g.halfSeconds > 0 ? g.fullSeconds / g.halfSeconds : 0;
    g.medianRatio = medianOf(ratios);
    g.pairs = pairs;
    return g;
}

// Processor seconds of `fn` on the calling thread.
template<typename Fn>
double cpuOf(Fn &&fn)
{
    const double start = threadCpuSeconds();
    fn();
    return threadCpuSeconds() - start;
}

}  // namespace benchtiming
