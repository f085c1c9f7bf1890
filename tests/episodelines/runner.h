#pragma once
// Runs the real episodelines executable for a test: arguments, standard input and the
// settings folder in, exit status and both output streams out.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

namespace episodelinestest {

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
    bool finished = false;
};

inline QString executable()
{
    return QStringLiteral(EPISODELINES_EXECUTABLE);
}

// configHome is the XDG_CONFIG_HOME the run sees (where the programs' INI files are).
inline Run run(const QStringList &args, const QString &configHome, const QByteArray &input = QByteArray())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    p.setProcessEnvironment(env);
    p.start(executable(), args);
    Run r;
    if (!p.waitForStarted(10000))
        return r;
    p.write(input);
    p.closeWriteChannel();
    r.finished = p.waitForFinished(120000);
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

}  // namespace episodelinestest
