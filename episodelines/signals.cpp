#include "episodelines/signals.h"

#include <csignal>

#if defined(__unix__) || defined(__APPLE__)
#define EPISODELINES_SIGACTION 1
#endif

namespace episodelines {

namespace {

volatile std::sig_atomic_t g_signal = 0;

extern "C" void onStopSignal(int sig)
{
    // A second signal while the run winds down leaves the first one standing.
    if (g_signal == 0)
        g_signal = sig;
}

}  // namespace

void installStopHandlers()
{
#ifdef EPISODELINES_SIGACTION
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    // No SA_RESTART: a blocking wait should come back and look at the flag.
    sa.sa_flags = 0;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
#else
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
#endif
}

int stopSignal()
{
    return int(g_signal);
}

}  // namespace episodelines
