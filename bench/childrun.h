#pragma once
// Runs a driver's window in a child process, so that its start-up is a real program
// start and its peak memory (ru_maxrss from wait4) is the window's alone, not the
// album server's.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace bench {

struct ChildRun {
    bool ok = false;          // started, exited with status 0 and within its time
    QString problem;          // why not
    QList<QByteArray> lines;  // what it printed, line by line
    double markSeconds = -1;  // from the spawn to the first line starting with `mark`
    long maxRssKb = 0;
    // The value after "KEY " in the first line that starts with it.
    QByteArray value(const QByteArray &key) const;
    double number(const QByteArray &key) const;
};

// `env` entries are added to (or replace those of) the driver's own environment.
ChildRun runChild(const QString &program, const QStringList &args, const QMap<QByteArray, QByteArray> &env,
                  const QByteArray &mark = {}, int timeoutSeconds = 600);

}  // namespace bench
