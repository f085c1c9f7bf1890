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

// Standard error holds, after the given lines (the core's messages, a settings
// warning), exactly one more: the line that says why the status is not 0, naming the
// command. Empty when it does not; else what that line says after "name: ".
inline QString whyLine(const Run &r, const QString &name, const QString &before = QString())
{
    const QString err = QString::fromUtf8(r.err);
    if (!err.startsWith(before))
        return QString();
    const QString rest = err.mid(before.size());
    if (!rest.startsWith(name + QStringLiteral(": ")) || rest.count(u'\n') != 1 || !rest.endsWith(u'\n'))
        return QString();
    return rest.mid(name.size() + 2).chopped(1);
}

}  // namespace episodelinestest
