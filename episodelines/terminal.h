#pragma once
// Whether standard error is a terminal (the progress line is only drawn there), and
// standard output written byte for byte (no line-end translation on Windows).

namespace episodelines::terminal {

bool stderrIsTerminal();
void setBinaryStdout();

}  // namespace episodelines::terminal
