#pragma once
// The process's standard streams as far as the platform tells: whether standard error
// is a terminal (the progress line is only drawn there) and standard output (page
// text is escaped there), whether a stream was closed before the program started,
// whether the reader of standard output has gone, and standard output written byte
// for byte (no line-end translation on Windows).

namespace episodelines::terminal {

bool stderrIsTerminal();
bool stdoutIsTerminal();
void setBinaryStdout();

struct ClosedStreams {
    bool input = false;
    bool output = false;
    bool errors = false;  // messages then go nowhere, but the run still goes
};
// Call first thing: a standard stream that is closed gets a placeholder that fails
// every read or write, so that no file or socket the program opens later takes its
// number and receives the output.
ClosedStreams guardClosedStreams();

// The read end of the pipe on standard output is closed: nothing written there can be
// read any more.
bool readerGone();

}  // namespace episodelines::terminal
