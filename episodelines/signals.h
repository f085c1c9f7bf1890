#pragma once
// SIGINT and SIGTERM end a run early instead of killing the process, so that the
// lines gathered so far are still written. The handler only records the signal; the
// fetcher and the run look at it.

namespace episodelines {

void installStopHandlers();
// The signal that asked the run to stop, or 0.
int stopSignal();

}  // namespace episodelines
