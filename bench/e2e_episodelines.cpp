// Growth figures of the command line's own boxes: episodelines run as a program, at a
// size and at half of it, in pairs (bench/pairtiming.h), in the processor time of the
// child (user and system, from wait4). clipharvest.youku-quick-keys reads its lines
// from standard input; flvpicker.tudou reads one feed of many items from loopback.
// Each box grows one line at a time: a box copied whole after every line would grow
// with the square of the size.

#include "albumserver.h"
#include "benchresult.h"
#include "flvpages.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Child {
    bool ok = false;
    double cpu = 0;  // user and system seconds
    QByteArray output;
    QString problem;
};

// Runs the executable with stdin from inFile (or /dev/null) and stdout into a file.
Child runEpisodelines(const QStringList &args, const QString &inFile, const QString &outFile, const QString &configHome)
{
    Child c;
    std::vector<QByteArray> bytes{QFile::encodeName(QStringLiteral(EPISODELINES))};
    for (const QString &a : args)
        bytes.push_back(a.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const QByteArray in = QFile::encodeName(inFile.isEmpty() ? QStringLiteral("/dev/null") : inFile);
    const QByteArray out = QFile::encodeName(outFile);
    const QByteArray home = QFile::encodeName(configHome);
    const pid_t pid = fork();
    if (pid < 0) {
        c.problem = QStringLiteral("fork failed");
        return c;
    }
    if (pid == 0) {
        const int i = ::open(in.constData(), O_RDONLY);
        const int o = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (i < 0 || o < 0 || dup2(i, STDIN_FILENO) < 0 || dup2(o, STDOUT_FILENO) < 0)
            _exit(120);
        if (setenv("XDG_CONFIG_HOME", home.constData(), 1) != 0)
            _exit(121);
        execv(argv[0], argv.data());
        _exit(122);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        c.problem = QStringLiteral("wait4 failed");
        return c;
    }
    c.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    QFile f(outFile);
    if (f.open(QIODevice::ReadOnly))
        c.output = f.readAll();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        c.problem = QStringLiteral("exit status %1").arg(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return c;
    }
    c.ok = true;
    return c;
}

// One growth target: `make(n)` gives the arguments and input for size n; the output
// must hold n lines.
struct Sized {
    QStringList args;
    QString inFile;
};

void growth(const QString &target, int full, const std::function<Sized(int)> &make, const QString &configHome,
            const QString &scratch)
{
    Sized sizes[2] = {make(full / 2), make(full)};
    const int lines[2] = {full / 2, full};
    std::vector<double> times[2];
    for (int rep = 0; rep < bench::kGrowthRepetitions; ++rep) {
        for (int k = 0; k < 2; ++k) {
            const int i = rep % 2 == 0 ? k : 1 - k;
            const Child c
                = runEpisodelines(sizes[i].args, sizes[i].inFile, scratch + QStringLiteral("/out.txt"), configHome);
            if (!c.ok)
                return bench::printResult(target, c.problem, QStringLiteral("doubling ≤ 2.30×"), false);
            if (c.output.count('\n') != lines[i])
                return bench::printResult(target,
                                          QStringLiteral("%1 lines, not %2").arg(c.output.count('\n')).arg(lines[i]),
                                          QStringLiteral("doubling ≤ 2.30×"), false);
            times[i].push_back(c.cpu);
        }
    }
    // The fastest run of each size: a neighbour's load only ever slows a run.
    const double half = *std::min_element(times[0].begin(), times[0].end());
    const double whole = *std::min_element(times[1].begin(), times[1].end());
    bench::printGrowthFigure(target, whole, half > 0 ? whole / half : 0, 0);
}

}  // namespace

int main(int argc, char **argv)
{
    const bool quick = bench::takeQuickFlag(argc, argv);
    (void)bench::takeFlag(argc, argv, "--growth");  // these are growth figures only
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString configHome = dir.filePath(QStringLiteral("config"));
    if (!QDir().mkpath(configHome))
        return 1;

    // clipharvest.youku-quick-keys: feed lines on standard input, one key a line out.
    const int keys = quick ? 20000 : 200000;
    growth(
        QStringLiteral("T2 episodelines clipharvest.youku-quick-keys, %1 lines").arg(keys), keys,
        [&](int n) {
            const QString file = dir.filePath(QStringLiteral("quick-%1.txt").arg(n));
            QFile f(file);
            if (f.open(QIODevice::WriteOnly)) {
                QByteArray all;
                for (int i = 1; i <= n; ++i)
                    all += benchpages::episodeTitle(i).toUtf8() + "$http://www.youku.com/player.php/sid/X"
                        + QByteArray::number(i) + "/v.swf\r\n";
                if (f.write(all) != all.size())
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            }
            return Sized{{QStringLiteral("clipharvest.youku-quick-keys"), QStringLiteral("--quiet")}, file};
        },
        configHome, dir.path());

    // flvpicker.tudou: one feed of n items from loopback, one episode line an item.
    const int items = quick ? 25000 : 250000;
    bench::AlbumServer server;
    growth(
        QStringLiteral("T2 episodelines flvpicker.tudou, %1 feed items").arg(items), items,
        [&](int n) {
            const benchpages::BigListPage page
                = benchpages::bigListPage(benchpages::FlvSite::Tudou, n, 120, QByteArray());
            const QByteArray id = QByteArray::number(n);
            server.add("/playlist/rss.do?lid=" + id, bench::Page{200, "text/xml", page.listPage});
            return Sized{
                {QStringLiteral("flvpicker.tudou"), QStringLiteral("--quiet"), QStringLiteral("--set"),
                 QStringLiteral("sites/tudou=") + QString::fromLatin1(server.base()),
                 QString::fromLatin1(server.base()) + QStringLiteral("playlist/id/") + QString::fromLatin1(id) + u'/'},
                QString()};
        },
        configHome, dir.path());
    return 0;
}
