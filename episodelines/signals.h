#pragma once
// SIGINT, SIGTERM and SIGHUP end a run early instead of killing the process, so that
// the lines gathered so far are still written. The handler only records the signal;
// the fetcher and the run look at it. Output that cannot be written stops a run the
// same way, without a signal.

namespace episodelines {

void installStopHandlers();
// The signal that asked the run to stop, or 0.
int stopSignal();
// Standard output failed: the run stops as after a signal, but writes nothing more.
void stopForOutputFailure();
// A signal came or the output failed: fetch nothing more.
bool stopping();
// The reader of standard output went away: end the process at once, as SIGPIPE's
// default action does (status 141 in a shell), whatever a library made of SIGPIPE.
[[noreturn]] void dieOfBrokenPipe();

}  // namespace episodelines
