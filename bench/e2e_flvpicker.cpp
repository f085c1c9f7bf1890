// flvpicker end to end, each window in a child process: start-up to the window shown;
// the Youku path (list pages and every episode page) on a generated album served from
// loopback, against the libcurl floor for the same addresses, with the connections the
// server counted and the child's peak memory; and the list tools clicked on Memo2.

#include "albumserver.h"
#include "benchresult.h"
#include "childrun.h"
#include "curlfloor.h"
#include "flvpages.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace bench;

namespace {

const QString kRunner = QStringLiteral(RUNNER);

void fail(const QString &target, const QString &why)
{
    printResult(target, QStringLiteral("did not run: ") + why, QStringLiteral("—"), false);
}

}  // namespace

int main(int argc, char **argv)
{
    const bool quick = takeQuickFlag(argc, argv);
    QTemporaryDir home;
    const QMap<QByteArray, QByteArray> env{{"QT_QPA_PLATFORM", "offscreen"},
                                           {"XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config"))},
                                           {"XDG_DATA_HOME", QFile::encodeName(home.filePath("data"))}};
    int broken = 0;

    // Start-up: the fastest of a few starts, each a fresh process.
    {
        double best = 1e9;
        for (int i = 0; i < (quick ? 2 : 5); ++i) {
            const ChildRun r = runChild(kRunner, {QStringLiteral("startup")}, env, "SHOWN", 60);
            if (!r.ok || r.markSeconds < 0) {
                ++broken;
                fail(QStringLiteral("T4 flvpicker start-up to window shown"), r.problem);
                best = -1;
                break;
            }
            best = std::min(best, r.markSeconds);
        }
        if (best >= 0)
            printResult(QStringLiteral("T4 flvpicker start-up to window shown"), seconds(best), QStringLiteral("≤ 0.3 s"),
                        best <= 0.3);
    }

    // The Youku path on a generated album.
    {
        const int episodes = quick ? 200 : 2000;
        AlbumServer server;
        const benchpages::YoukuAlbum album = benchpages::flvYoukuAlbum(server.base(), episodes);
        for (const benchpages::GenPage &p : album.pages)
            server.add(p.target, {p.status, "text/html", p.body});
        const QString what = QStringLiteral("flvpicker 优酷网, %1 list pages + %2 episode pages").arg(album.pageCount).arg(episodes);

        double bestRun = 1e9, bestFloor = 1e9;
        long peakKb = 0;
        int listConnections = 0, episodeConnections = 0, floorConnections = 0;
        bool sameSequence = true, rightLines = true;
        QString problem;
        for (int rep = 0; rep < (quick ? 1 : 3) && problem.isEmpty(); ++rep) {
            server.clearSeen();
            const ChildRun r = runChild(kRunner, {QStringLiteral("youku"), QString::fromLatin1(album.typedAddress),
                                                  QString::number(album.pageCount)}, env);
            if (!r.ok) {
                problem = r.problem;
                break;
            }
            bestRun = std::min(bestRun, r.number("WALL"));
            peakKb = std::max(peakKb, r.maxRssKb);
            const QList<QByteArray> fetched = server.seenAddresses();
            sameSequence = sameSequence && fetched == album.fetches;
            rightLines = rightLines && int(r.number("MEMO2")) == episodes && int(r.number("MEMO1")) == episodes
                         && int(r.number("FAILED")) == album.removed;
            listConnections = std::max(listConnections, server.connections([&](const QByteArray &t) { return !album.isEpisodeTarget(t); }));
            episodeConnections = std::max(episodeConnections, server.connections([&](const QByteArray &t) { return album.isEpisodeTarget(t); }));

            // The floor: the very addresses the program fetched, in its order.
            server.clearSeen();
            const FloorRun floor = curlSequence(fetched);
            if (floor.failed)
                problem = QStringLiteral("curl floor failed %1 fetches").arg(floor.failed);
            bestFloor = std::min(bestFloor, floor.seconds);
            floorConnections = std::max(floorConnections, server.connections());
        }
        if (!problem.isEmpty()) {
            ++broken;
            fail(QStringLiteral("T1 ") + what, problem);
        } else {
            if (!sameSequence || !rightLines) {
                ++broken;
                fail(QStringLiteral("T1 ") + what, QStringLiteral("wrong fetches or lines"));
            }
            const double r = bestRun / bestFloor;
            printResult(QStringLiteral("T1 ") + what + QStringLiteral(" / curl floor"),
                        ratio(r) + QStringLiteral(" (%1 vs %2)").arg(seconds(bestRun), seconds(bestFloor)),
                        QStringLiteral("≤ 1.20×"), r <= 1.2);
            printResult(QStringLiteral("T1 flvpicker connections: IdHTTP1 / IdHTTP2 (floor)"),
                        QStringLiteral("%1 / %2 (%3)").arg(listConnections).arg(episodeConnections).arg(floorConnections),
                        QStringLiteral("1 / 1"), listConnections == 1 && episodeConnections == 1);
            const double mb = double(peakKb) / 1024.0;
            printResult(QStringLiteral("T4 flvpicker peak memory after %1 episodes").arg(episodes),
                        QString::number(mb, 'f', 1) + QStringLiteral(" MB"), QStringLiteral("≤ 80 MB"), mb <= 80);
        }
    }

    // The list tools, clicked in the window.
    {
        const int lines = quick ? 10000 : 100000;
        const ChildRun r = runChild(kRunner, {QStringLiteral("tools"), QString::number(lines)}, env);
        const char *const buttons[][2] = {{"Button2", "删  除"}, {"Button3", "清除所有空格"}, {"Button4", "只清除两边空格"},
                                          {"Button5", "开始替换"}, {"Button6", "倒序排列"}};
        for (const auto &b : buttons) {
            const QString target = QStringLiteral("T2 flvpicker %1 \"%2\", %3 lines of Memo2")
                                       .arg(QLatin1String(b[0]), QString::fromUtf8(b[1])).arg(lines);
            const QByteArray key = QByteArray("TOOL_") + b[0] + "_";
            const double half = r.number(key + QByteArray::number(lines / 2));
            const double full = r.number(key + QByteArray::number(lines));
            if (!r.ok || half < 0 || full < 0) {
                ++broken;
                fail(target, r.ok ? QStringLiteral("no figure") : r.problem);
                continue;
            }
            printGrowth(target, half, full);
        }
    }
    return broken ? 2 : 0;
}
