#pragma once
// What a shell user asks of a run besides the command: -o FILE (the output replaces
// FILE only when the run succeeded), --archive FILE (episode lines already collected
// once are not written again), -a FILE (the addresses of several runs) and the worst
// of several statuses.

#include "episodelines/exitstatus.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace episodelines::shell {

using Say = std::function<void(const QString &line)>;

// -o FILE: standard output becomes a temporary file beside FILE; or the problem.
std::optional<BadInput> openOutputFile(const QString &target);
bool outputFileOpen();
// Where the output goes, for a message: -o's FILE, or "standard output".
QString outputName();

// --archive FILE: reads the values FILE holds (one a line; a missing file holds
// none); or the problem.
std::optional<BadInput> openArchive(const QString &file);
bool archiveOpen();
// Whether an episode line is to be written: its value (the text after the first "$",
// or the whole line) is not in the archive yet. A written value counts as archived
// from then on, so that a value twice in one run is written once.
bool isNew(const QString &line);

// The end of a run with this status: the output file replaces its target when the
// status is 0 or 3, else it is removed; then the values written go into the archive,
// when what was written was kept. A step that fails is said and makes the status 2.
// outputWritten: standard output took every byte.
int finish(int status, bool outputWritten, const Say &say);

// -a FILE: one address a line; "#" starts a comment line, blank lines are skipped.
// "-" reads standard input. The addresses, or nothing and *bad says why.
std::optional<QStringList> readBatchFile(const QString &file, BadInput *bad);

// The worse of two statuses of runs over one batch: 0, then 3 (failure lines),
// 4 (found nothing), 2 (broke off) and 1 (bad input).
int worse(int a, int b);

}  // namespace episodelines::shell
