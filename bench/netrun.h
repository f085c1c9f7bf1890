#pragma once
// What the window drivers share for the runs on a display and over a slow network:
// where the child windows are shown (offscreen, or the X server bench/run.sh
// started), the [network] section the run writes into a program's settings, the
// spread of the client's own time between a reply and its next request, and a
// perf profile of a child's window thread.

#include "childrun.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace bench {

// The X server named by BENCH_DISPLAY (":N"), when bench/run.sh could start one.
struct Display {
    QByteArray name;  // empty: none
    QString why;      // why there is none
    bool available() const { return !name.isEmpty(); }
};
Display xDisplay();

enum class Screen { Offscreen, X };
// The environment of a child window: its platform, and its own settings folders.
QMap<QByteArray, QByteArray> windowEnv(Screen screen, const QString &home);

// `env` for a child whose growth is measured: glibc's allocator with one fixed mmap
// threshold above every input and no trimming. Its moving threshold (up to 32 MB)
// otherwise gives the full size fresh pages, and a page fault per page, on every
// call while the half size reuses its memory: the doubling figure then measured
// the allocator. The window's thread is bound to one quiet processor as well.
QMap<QByteArray, QByteArray> growthEnv(QMap<QByteArray, QByteArray> env);

// Adds (or replaces) "[network] connections=N" in <dir>/<program>.ini.
bool writeConnections(const QString &dir, const QString &program, int connections);

// "median 3.12 ms, p95 4.50 ms" of the gaps, in seconds.
QString gapSummary(QList<double> gaps);
double gapMedian(QList<double> gaps);

// Where profiles go (BENCH_PROFILE_DIR), empty when none are wanted.
QString profileDir();

// Runs the child under `perf record -g --call-graph dwarf`, then writes `name`.txt in
// profileDir(): the top entries of `perf report --stdio` for the threads named after
// the program (the window's, and workers never named) by shared object, by symbol, and
// with callees included. Returns the summary's path, or why not.
QString profileChild(const QString &name, const QString &program, const QStringList &args,
                     const QMap<QByteArray, QByteArray> &env, bool *ok);

}  // namespace bench
