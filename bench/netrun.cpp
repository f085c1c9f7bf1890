/*
 * Prepares what child windows run under (environment maps and an ini setting), summarises the
 * client's gaps, and profiles a child with perf. windowEnv() makes the map for a screen,
 * growthEnv() adds allocator and processor settings to such a map, and profileChild() passes one
 * to runChild() for a recording that three reports then read. Nothing is cached between calls: the
 * display and the profile folder are looked up in the process's environment each time. Failures
 * come back as a flag or a text, so callers have to check them.
 */
#include "netrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace bench {

Display xDisplay()
{
    Display d;
    d.name = qgetenv("BENCH_DISPLAY");
    // An unset and an empty BENCH_DISPLAY both mean no display. The fallback text applies only
    // when BENCH_NO_DISPLAY is unset; set but empty, it leaves `why` empty.
    if (d.name.isEmpty())
        d.why = qEnvironmentVariable("BENCH_NO_DISPLAY", QStringLiteral("no X server"));
    return d;
}

QMap<QByteArray, QByteArray> windowEnv(Screen screen, const QString &home)
{
    QMap<QByteArray, QByteArray> env{{"XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/config"))},
                                     {"XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/data"))}};
    if (screen == Screen::X) {
        env.insert("QT_QPA_PLATFORM", "xcb");
        // Availability is not checked here: without a display the child gets an empty DISPLAY, so
        // ask xDisplay().available() before choosing Screen::X.
        env.insert("DISPLAY", xDisplay().name);
    } else {
        env.insert("QT_QPA_PLATFORM", "offscreen");
    }
    return env;
}

QMap<QByteArray, QByteArray> growthEnv(QMap<QByteArray, QByteArray> env)
{
    // Both thresholds are in bytes: 512 MiB for mmap, 1 GiB for trimming. Setting them by hand
    // also stops glibc from adjusting them as blocks are freed.
    env.insert("GLIBC_TUNABLES", "glibc.malloc.mmap_threshold=536870912:glibc.malloc.trim_threshold=1073741824");
    env.insert("BENCH_PIN_CPU", "1");
    return env;
}

bool writeConnections(const QString &dir, const QString &program, int connections)
{
    QDir().mkpath(dir);
    QSettings ini(dir + QLatin1Char('/') + program + QStringLiteral(".ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("network/connections"), connections);
    // QSettings holds the new value in memory until sync(), so status() tells whether the write
    // worked only after it. Other keys already in the file are kept.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

double gapMedian(QList<double> gaps)
{
    if (gaps.isEmpty())
        return 0;
    std::sort(gaps.begin(), gaps.end());
    // For an even count this is the upper of the two middle gaps, not their mean: 4 gaps give
    // index 2. gapSummary() picks the same element.
    return gaps[gaps.size() / 2];
}

QString gapSummary(QList<double> gaps)
{
    if (gaps.isEmpty())
        return QStringLiteral("no gaps");
    std::sort(gaps.begin(), gaps.end());
    // The rank is rounded up: 30 gaps give ceil(28.5) - 1 = 28, the 29th smallest. Below 20 gaps
    // this is simply the largest one.
    const double p95 = gaps[std::min<qsizetype>(gaps.size() - 1, qsizetype(std::ceil(gaps.size() * 0.95)) - 1)];
    return QStringLiteral("median %1 ms, p95 %2 ms")
        .arg(gaps[gaps.size() / 2] * 1000, 0, 'f', 2)
        .arg(p95 * 1000, 0, 'f', 2);
}

QString profileDir()
{
    return qEnvironmentVariable("BENCH_PROFILE_DIR");
}

QString profileChild(const QString &name, const QString &program, const QStringList &args,
                     const QMap<QByteArray, QByteArray> &env, bool *ok)
{
    *ok = false;
    const QString dir = profileDir();
    if (dir.isEmpty())
        return QStringLiteral("no profile folder");
    QDir().mkpath(dir);
    const QString data = dir + QLatin1Char('/') + name + QStringLiteral(".data");
    // The "--" ends perf's own options, so that the program's arguments are not read as perf's.
    // The environment goes to perf, and the program inherits it.
    const ChildRun rec
        = runChild(QStringLiteral("/usr/bin/perf"),
                   QStringList{QStringLiteral("record"), QStringLiteral("-g"), QStringLiteral("--call-graph"),
                               QStringLiteral("dwarf"), QStringLiteral("-F"), QStringLiteral("499"),
                               QStringLiteral("-q"), QStringLiteral("-o"), data, QStringLiteral("--"), program}
                       + args,
                   env);
    if (!rec.ok)
        return QStringLiteral("perf record: ") + rec.problem;
    // The window's thread is the process's main thread, named after the program (the
    // kernel keeps 15 characters of it); a worker that was never named (flvpicker's)
    // keeps that name too and is counted with it.
    const QString comm = QFileInfo(program).fileName().left(15);
    QStringList out{
        QStringLiteral("# perf record -g of %1 %2").arg(QFileInfo(program).fileName(), args.join(QLatin1Char(' '))),
        QStringLiteral("# the threads named %1 (the window's, and flvpicker's unnamed worker); top entries").arg(comm)};
    // Self time by library and by function, then the time below each function (its
    // callees included), which names the program's own steps: Qt's libraries carry no
    // symbols here, and the call chains (DWARF, since they are built without frame
    // pointers) say which of our calls led into them.
    const QStringList reports[] = {
        {QStringLiteral("--no-children"), QStringLiteral("--sort"), QStringLiteral("dso")},
        {QStringLiteral("--no-children"), QStringLiteral("--sort"), QStringLiteral("dso,symbol")},
        {QStringLiteral("--children"), QStringLiteral("--sort"), QStringLiteral("symbol")},
    };
    for (const QStringList &sort : reports) {
        const ChildRun rep
            = runChild(QStringLiteral("/usr/bin/perf"),
                       QStringList{QStringLiteral("report"), QStringLiteral("--stdio"), QStringLiteral("-i"), data,
                                   QStringLiteral("-g"), QStringLiteral("none"), QStringLiteral("--percent-limit"),
                                   QStringLiteral("2"), QStringLiteral("--comm"), comm}
                           + sort,
                       {}, {}, 600);
        if (!rep.ok)
            return QStringLiteral("perf report: ") + rep.problem;
        out << QString();
        int kept = 0;
        for (const QByteArray &line : rep.lines) {
            // Keeps the sample count, the column heads and the entries. Lines dropped here do not
            // use up the limit of 40, but the kept "#" lines do.
            if (line.trimmed().isEmpty()
                || (line.startsWith('#') && !line.startsWith("# Samples") && !line.startsWith("# Overhead")))
                continue;
            out << QString::fromUtf8(line);
            if (++kept >= 40)
                break;
        }
    }
    QFile::remove(data);
    // perf record renames an output file that already exists to .old, so an earlier run's data can
    // lie beside the new one.
    QFile::remove(data + QStringLiteral(".old"));
    const QString summary = dir + QLatin1Char('/') + name + QStringLiteral(".txt");
    QFile f(summary);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("cannot write ") + summary;
    f.write((out.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    *ok = true;
    return summary;
}

}  // namespace bench
