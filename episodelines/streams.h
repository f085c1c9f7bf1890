#pragma once
// The process's own streams: messages on standard error, one a line; the lines of a
// run on standard output, every byte or a failure that stops the run; standard input
// read whole.

#include "episodelines/exitstatus.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace episodelines {

// One message on standard error, on one line.
void say(const QString &line);
// Says what is wrong with the command line; the status of bad usage or input.
int refuse(const BadInput &bad);

// Writes to standard output, every byte or a failure. A reader that went away ends
// the process as SIGPIPE does; any other failure stops the run.
bool writeOut(const QByteArray &bytes);
// Why standard output could not be written, once it could not; else empty.
QString outputFault();
// The status of a run that wrote only what it could: 2 and the reason, said.
int cannotWrite();
// Writes the answer to a listing option: its status.
int written(const QByteArray &bytes);

// Standard input, whole, or the reason it cannot be read.
std::optional<QByteArray> readInput(QString *fault);

}  // namespace episodelines
