#include "episodelines/signals.h"

#include <atomic>
#include <csignal>
#include <cstdlib>

#if defined(__unix__) || defined(__APPLE__)
#define EPISODELINES_SIGACTION 1
#endif

namespace episodelines {

namespace {

volatile std::sig_atomic_t g_signal = 0;
std::atomic<bool> g_outputFailed{false};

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
    for (const int sig : {SIGINT, SIGTERM, SIGHUP})
        if (sigaction(sig, &sa, nullptr) != 0)
            std::abort();
    // A write past the file-size limit fails with EFBIG, which is told, instead of
    // the signal killing the process with the output cut.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (sigaction(SIGXFSZ, &ignore, nullptr) != 0)
        std::abort();
#else
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
#endif
}

int stopSignal()
{
    return int(g_signal);
}

void stopForOutputFailure()
{
    g_outputFailed = true;
}

bool stopping()
{
    return g_signal != 0 || g_outputFailed;
}

void dieOfBrokenPipe()
{
#ifdef EPISODELINES_SIGACTION
    // libcurl may ignore SIGPIPE while it sends; the default action is put back.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // Each step must work for the signal to end the process; if one fails, the
    // status is the one the signal would have given.
    if (sigaction(SIGPIPE, &dfl, nullptr) == 0 && pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr) == 0
        && raise(SIGPIPE) == 0) {
        // The signal is delivered on the way back from raise; nothing runs after it.
    }
    std::_Exit(128 + SIGPIPE);
#else
    std::_Exit(141);
#endif
}

}  // namespace episodelines
