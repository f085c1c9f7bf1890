// flvpicker end to end, each window in a child process: start-up to the window shown;
// the Youku path (list pages and every episode page, its longest analyzer) on a
// generated album served from loopback, offscreen and on the X server, against the
// libcurl floor for the same addresses, with the connections the server counted and
// the child's peak memory; the same path with every reply 20 ms late, with one
// connection and with four, and on a 2,000-episode album with eight; and the list
// tools clicked on Memo2.

#include "albumserver.h"
#include "benchresult.h"
#include "childrun.h"
#include "curlfloor.h"
#include "flvpages.h"
#include "netrun.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace bench;

namespace {

// RUNNER has to expand to a string literal, as QStringLiteral takes nothing else.
const QString kRunner = QStringLiteral(RUNNER);

// Prints a FAIL line with the reason in place of a figure, so the target does not drop out of the
// results. It does not touch `broken`: the caller counts the failure itself.
void fail(const QString &target, const QString &why)
{
    printResult(target, QStringLiteral("did not run: ") + why, QStringLiteral("—"), false);
}

}  // namespace

int main(int argc, char **argv)
{
    const bool quick = takeQuickFlag(argc, argv);
    // "--growth": the growth figures alone (the list tools), for checking that
    // their verdicts hold from run to run without the network runs' minutes.
    const bool growthOnly = takeFlag(argc, argv, "--growth");
    // "--t1": the loopback figures alone (T1, and the peak memory measured with them).
    const bool t1Only = takeFlag(argc, argv, "--t1");
    // Removed with its contents when main() returns, so settings written for the windows do not
    // outlast the benchmark.
    QTemporaryDir home;
    const QMap<QByteArray, QByteArray> env = windowEnv(Screen::Offscreen, home.path());
    const QString configDir = home.filePath(QStringLiteral("config"));
    // One connection is the resting value: the sections below that raise it put it back to 1, and
    // the T1 runs rely on it.
    writeConnections(configDir, QStringLiteral("flvpicker"), 1);
    int broken = 0;

    // Start-up: the fastest of a few starts, each a fresh process.
    if (!growthOnly && !t1Only) {
        // The large start value gives way to the first real time. -1 marks a failed start, so that
        // no figure is printed beside the failure line.
        double best = 1e9;
        for (int i = 0; i < (quick ? 2 : 5); ++i) {
            const ChildRun r = runChild(kRunner, {QStringLiteral("startup")}, env, "SHOWN", 60);
            // markSeconds stays at -1 when no line began with SHOWN, so a child that exits
            // normally without the mark still counts as failed.
            if (!r.ok || r.markSeconds < 0) {
                ++broken;
                fail(QStringLiteral("T4 flvpicker start-up to window shown"), r.problem);
                best = -1;
                break;
            }
            best = std::min(best, r.markSeconds);
        }
        if (best >= 0)
            printResult(QStringLiteral("T4 flvpicker start-up to window shown"), seconds(best),
                        QStringLiteral("≤ 0.3 s"), best <= 0.3);
    }

    // The Youku path on a generated album: one run of the window, then the floor.
    struct Measured {
        // Seconds for the window's run and for curl's. Both stay 0 when the window's run fails or
        // its checks do, so look at `problem` before dividing.
        double wall = 0, floor = 0;
        long rssKb = 0;
        int listConnections = 0, episodeConnections = 0, floorConnections = 0;
        QString gaps, floorGaps;
        QString problem;
    };
    // Runs the window, checks what it did, then has curl fetch the same addresses from the same
    // server. `connections` selects how the fetches are compared and which floor is run; it does
    // not set the window's own count. The caller must write that with writeConnections()
    // beforehand, or the two sides would be measured with different counts.
    auto measure
        = [&](AlbumServer &server, const benchpages::YoukuAlbum &album, int episodes, Screen screen, int connections) {
              Measured m;
              // Leaves out requests of earlier runs, which would upset both the comparison of
              // addresses and the connection counts.
              server.clearSeen();
              const ChildRun r = runChild(
                  kRunner,
                  {QStringLiteral("youku"), QString::fromLatin1(album.typedAddress), QString::number(album.pageCount)},
                  windowEnv(screen, home.path()));
              if (!r.ok) {
                  m.problem = r.problem;
                  return m;
              }
              m.wall = r.number("WALL");
              m.rssKb = r.maxRssKb;
              QList<QByteArray> fetched = server.seenAddresses(), want = album.fetches;
              // Over several connections the order of arrival may change from run to run, so both
              // lists are sorted and compared as collections, repeats included. With one
              // connection the order itself has to match.
              if (connections > 1) {
                  std::sort(fetched.begin(), fetched.end());
                  std::sort(want.begin(), want.end());
              }
              // A time counts only for the complete job: the expected fetches, one line an episode
              // in both memos, and as many failures as the album has removed episodes. A window
              // that left pages out would otherwise look fast.
              if (fetched != want || int(r.number("MEMO2")) != episodes || int(r.number("MEMO1")) != episodes
                  || int(r.number("FAILED")) != album.removed) {
                  m.problem = QStringLiteral("wrong fetches or lines");
                  return m;
              }
              // Taken before the log is cleared for the floor. A connection that carried both list
              // and episode pages is in both counts.
              m.listConnections = server.connections([&](const QByteArray &t) { return !album.isEpisodeTarget(t); });
              m.episodeConnections = server.connections([&](const QByteArray &t) { return album.isEpisodeTarget(t); });
              m.gaps = gapSummary(server.replyToRequestGaps());
              // The floor: the very addresses the program should fetch, in its order.
              server.clearSeen();
              // Uses album.fetches and not `want`, which has been sorted when there are several
              // connections.
              const FloorRun floor
                  = connections == 1 ? curlSequence(album.fetches) : curlParallel(album.fetches, connections);
              if (floor.failed)
                  m.problem = QStringLiteral("curl floor failed %1 fetches").arg(floor.failed);
              m.floor = floor.seconds;
              m.floorConnections = server.connections();
              m.floorGaps = gapSummary(server.replyToRequestGaps());
              return m;
          };
    // Runs the window once more, under profileChild() and on the X server. The outcome is printed
    // as a PROFILE line and changes neither a verdict nor the exit status.
    auto profile = [&](const QString &name, const benchpages::YoukuAlbum &album) {
        bool ok = false;
        const QString where = profileChild(
            name, kRunner,
            {QStringLiteral("youku"), QString::fromLatin1(album.typedAddress), QString::number(album.pageCount)},
            windowEnv(Screen::X, home.path()), &ok);
        std::printf("PROFILE %s %s\n", ok ? "written" : "failed", where.toUtf8().constData());
        std::fflush(stdout);
    };

    if (!growthOnly) {
        const int episodes = quick ? 200 : 2000;
        AlbumServer server;
        // Built on server.base(), whose port is known only once the server is up, so the server
        // has to come first.
        const benchpages::YoukuAlbum album = benchpages::flvYoukuAlbum(server.base(), episodes);
        for (const benchpages::GenPage &p : album.pages)
            server.add(p.target, {p.status, "text/html", p.body});
        const QString what
            = QStringLiteral("flvpicker 优酷网, %1 list pages + %2 episode pages").arg(album.pageCount).arg(episodes);
        // As in the tabbed driver: every repetition takes the floor and both screens'
        // runs, the floor is one for both screens, and the fastest of each counts.
        struct Turn {
            Screen screen;
            QString target;
            double bestRun = 1e9;
            int listConnections = 0, episodeConnections = 0;
        };
        QList<Turn> turns;
        for (Screen screen : {Screen::Offscreen, Screen::X}) {
            const QString target = QStringLiteral("T1 ") + what
                + (screen == Screen::X ? QStringLiteral(", Xvfb") : QStringLiteral(", offscreen"))
                + QStringLiteral(" / curl floor");
            // Without an X server its target is reported as skipped and the loops below run with
            // the offscreen turn alone.
            if (screen == Screen::X && !xDisplay().available())
                printSkip(target, QStringLiteral("≤ 1.50×"), xDisplay().why);
            else
                turns.append(Turn{screen, target});
        }
        long peakKb = 0;
        double bestFloor = 1e9;
        int floorConnections = 0;
        QString problem, failedTarget;
        for (int rep = 0; rep < (quick ? 1 : kLoopbackRepeats) && problem.isEmpty(); ++rep) {
            for (qsizetype i = 0; i < turns.size() && problem.isEmpty(); ++i) {
                // Every second repetition goes through the turns backwards: offscreen then X, next
                // X then offscreen. A steady drift in the machine's load thus does not always fall
                // on the same screen.
                Turn &turn = turns[rep % 2 ? turns.size() - 1 - i : i];
                const Measured m = measure(server, album, episodes, turn.screen, 1);
                problem = m.problem;
                failedTarget = turn.target;
                turn.bestRun = std::min(turn.bestRun, m.wall);
                bestFloor = std::min(bestFloor, m.floor);
                peakKb = std::max(peakKb, m.rssKb);
                // The highest count is kept, unlike the times: a single repetition that opened a
                // second connection is enough to miss the 1 / 1 target.
                turn.listConnections = std::max(turn.listConnections, m.listConnections);
                turn.episodeConnections = std::max(turn.episodeConnections, m.episodeConnections);
                floorConnections = std::max(floorConnections, m.floorConnections);
            }
        }
        // A failed measurement may have left 0 as the best run or floor, so the turns are dropped
        // and the failure alone stands for them. failedTarget is the turn measured last, because
        // both loops stop at the first problem.
        if (!problem.isEmpty()) {
            ++broken;
            fail(failedTarget, problem);
            turns.clear();
        }
        for (const Turn &turn : std::as_const(turns)) {
            // A best run of 1.2 s over a best floor of 1.0 s gives 1.20× and passes. The two may
            // come from different repetitions.
            const double r = turn.bestRun / bestFloor;
            printResult(turn.target,
                        ratio(r) + QStringLiteral(" (%1 vs %2)").arg(seconds(turn.bestRun), seconds(bestFloor)),
                        QStringLiteral("≤ 1.50×"), r <= 1.5);
            if (turn.screen == Screen::Offscreen)
                printResult(QStringLiteral("T1 flvpicker connections: IdHTTP1 / IdHTTP2 (floor)"),
                            QStringLiteral("%1 / %2 (%3)")
                                .arg(turn.listConnections)
                                .arg(turn.episodeConnections)
                                .arg(floorConnections),
                            QStringLiteral("1 / 1"), turn.listConnections == 1 && turn.episodeConnections == 1);
            // Profiled only for the X turn, since profile() runs on that screen.
            if (turn.screen == Screen::X && r > 1.5 && !quick)
                profile(QStringLiteral("T1-flvpicker"), album);
        }
        // The highest peak over both screens and all repetitions, from kilobytes: 81920 is exactly
        // 80.0 MB and still passes.
        const double mb = double(peakKb) / 1024.0;
        printResult(QStringLiteral("T4 flvpicker peak memory after %1 episodes").arg(episodes),
                    QString::number(mb, 'f', 1) + QStringLiteral(" MB"), QStringLiteral("≤ 80 MB"), mb <= 80);
    }

    // "--t1" ends here, before the delayed runs and the list tools.
    if (t1Only)
        return broken ? 2 : 0;

    // T5 and T6: the same path on the X server with every reply 20 ms late.
    if (!growthOnly) {
        // The variable wins over "--quick" too. Unset, not a number, zero or negative, it reads as
        // no more than 0 and the built-in size is used.
        const int episodes = qEnvironmentVariableIntValue("BENCH_NET_EPISODES") > 0
            ? qEnvironmentVariableIntValue("BENCH_NET_EPISODES")
            : (quick ? 50 : 1000);
        AlbumServer server;
        // The delay sets the scale: over one connection, 1,000 episode pages wait at least 20 s in
        // all, while four connections kept busy bring that to about 5 s.
        server.setDelayMs(20);
        const benchpages::YoukuAlbum album = benchpages::flvYoukuAlbum(server.base(), episodes);
        for (const benchpages::GenPage &p : album.pages)
            server.add(p.target, {p.status, "text/html", p.body});
        const QString what
            = QStringLiteral("flvpicker 优酷网, %1 list pages + %2 episode pages").arg(album.pageCount).arg(episodes);
        const QString t5
            = QStringLiteral("T5 %1, 20 ms a reply, connections=1, Xvfb / sequential curl floor").arg(what);
        const QString t6
            = QStringLiteral("T6 %1, 20 ms a reply, connections=4, Xvfb / 4-connection curl floor").arg(what);
        const QString t6speed = QStringLiteral("T6 flvpicker, speed-up over T5");
        if (!xDisplay().available()) {
            // One skip for each of the three targets, so that none is missing from the results.
            printSkip(t5, QStringLiteral("≤ 1.03×"), xDisplay().why);
            printSkip(t6, QStringLiteral("≤ 1.15×"), xDisplay().why);
            printSkip(t6speed, QStringLiteral("≥ 3.40×"), xDisplay().why);
        } else {
            writeConnections(configDir, QStringLiteral("flvpicker"), 1);
            const Measured one = measure(server, album, episodes, Screen::X, 1);
            writeConnections(configDir, QStringLiteral("flvpicker"), 4);
            // Left out when the first run failed, as the speed-up needs both. The empty Measured
            // has no problem text, so the reason joined below is that of one run.
            const Measured four = one.problem.isEmpty() ? measure(server, album, episodes, Screen::X, 4) : Measured{};
            // Put back before the results are looked at, so a failed run leaves no 4 behind for
            // later sections.
            writeConnections(configDir, QStringLiteral("flvpicker"), 1);
            if (!one.problem.isEmpty() || !four.problem.isEmpty()) {
                ++broken;
                fail(t5, one.problem + four.problem);
            } else {
                const double r5 = one.wall / one.floor, r6 = four.wall / four.floor;
                // T5 needs more than the ratio: list pages and episode pages must each have kept
                // to one connection. For T6 the counts are printed but do not enter the verdict.
                const bool oneConnection = one.listConnections == 1 && one.episodeConnections == 1;
                printResult(
                    t5,
                    ratio(r5)
                        + QStringLiteral(" (%1 vs %2; connections %3 / %4; reply to next request: %5, floor %6)")
                              .arg(seconds(one.wall), seconds(one.floor))
                              .arg(one.listConnections)
                              .arg(one.episodeConnections)
                              .arg(one.gaps, one.floorGaps),
                    QStringLiteral("≤ 1.03×"), r5 <= 1.03 && oneConnection);
                printResult(t6,
                            ratio(r6)
                                + QStringLiteral(" (%1 vs %2; connections %3 / %4, floor %5)")
                                      .arg(seconds(four.wall), seconds(four.floor))
                                      .arg(four.listConnections)
                                      .arg(four.episodeConnections)
                                      .arg(four.floorConnections),
                            QStringLiteral("≤ 1.15×"), r6 <= 1.15);
                // Compares the window with itself: 40 s against 11 s is about 3.64× and passes, 40
                // s against 12 s is 3.33× and does not. The ratio of the floors beside it shows
                // what curl gained from the same step.
                const double speed = one.wall / four.wall;
                printResult(t6speed, ratio(speed) + QStringLiteral(" (floors: %1)").arg(ratio(one.floor / four.floor)),
                            QStringLiteral("≥ 3.40×"), speed >= 3.4);
                // The verdict is already printed; this adds a profile when a folder for it is set.
                // It uses its own server and an album of 300 episodes, which keeps the extra run
                // short, with the same 20 ms delay.
                if (r5 > 1.03 && !quick && !profileDir().isEmpty()) {
                    AlbumServer smallServer;
                    smallServer.setDelayMs(20);
                    const benchpages::YoukuAlbum small = benchpages::flvYoukuAlbum(smallServer.base(), 300);
                    for (const benchpages::GenPage &p : small.pages)
                        smallServer.add(p.target, {p.status, "text/html", p.body});
                    profile(QStringLiteral("T5-flvpicker"), small);
                }
                // Either miss, against the floor or in the speed-up, leads to the same single
                // profile.
                if ((r6 > 1.15 || speed < 3.4) && !quick && !profileDir().isEmpty()) {
                    AlbumServer smallServer;
                    smallServer.setDelayMs(20);
                    const benchpages::YoukuAlbum small = benchpages::flvYoukuAlbum(smallServer.base(), 300);
                    for (const benchpages::GenPage &p : small.pages)
                        smallServer.add(p.target, {p.status, "text/html", p.body});
                    // The setting went back to 1 after the measurement, so it is raised again for
                    // the profile and lowered after it.
                    writeConnections(configDir, QStringLiteral("flvpicker"), 4);
                    profile(QStringLiteral("T6-flvpicker"), small);
                    writeConnections(configDir, QStringLiteral("flvpicker"), 1);
                }
            }
        }
    }

    // T7: the same path with eight connections on a 2,000-episode album, against curl
    // with 8 connections.
    if (!growthOnly) {
        // Read from the same variable as for T5 and T6, so one value sizes both sections; the full
        // default here is 2,000.
        const int episodes = qEnvironmentVariableIntValue("BENCH_NET_EPISODES") > 0
            ? qEnvironmentVariableIntValue("BENCH_NET_EPISODES")
            : (quick ? 50 : 2000);
        AlbumServer server;
        server.setDelayMs(20);
        const benchpages::YoukuAlbum album = benchpages::flvYoukuAlbum(server.base(), episodes);
        for (const benchpages::GenPage &p : album.pages)
            server.add(p.target, {p.status, "text/html", p.body});
        const QString t7
            = QStringLiteral("T7 flvpicker 优酷网, %1 list pages + %2 episode pages, 20 ms a reply, connections=8, "
                             "Xvfb / 8-connection curl floor")
                  .arg(album.pageCount)
                  .arg(episodes);
        if (!xDisplay().available()) {
            printSkip(t7, QStringLiteral("≤ 1.10×"), xDisplay().why);
        } else {
            writeConnections(configDir, QStringLiteral("flvpicker"), 8);
            // With eight connections, measure() compares the fetches regardless of order and takes
            // the parallel floor.
            const Measured eight = measure(server, album, episodes, Screen::X, 8);
            writeConnections(configDir, QStringLiteral("flvpicker"), 1);
            if (!eight.problem.isEmpty()) {
                ++broken;
                fail(t7, eight.problem);
            } else {
                // 11 s in the window against 10 s for curl gives 1.10×, right at the limit. The
                // connection counts are printed for reading and do not affect the verdict.
                const double r7 = eight.wall / eight.floor;
                printResult(t7,
                            ratio(r7)
                                + QStringLiteral(" (%1 vs %2; connections %3 / %4, floor %5)")
                                      .arg(seconds(eight.wall), seconds(eight.floor))
                                      .arg(eight.listConnections)
                                      .arg(eight.episodeConnections)
                                      .arg(eight.floorConnections),
                            QStringLiteral("≤ 1.10×"), r7 <= 1.10);
                // As for T5 and T6, a small album of its own is profiled after the verdict, here
                // with the setting at 8 for that run alone.
                if (r7 > 1.10 && !quick && !profileDir().isEmpty()) {
                    AlbumServer smallServer;
                    smallServer.setDelayMs(20);
                    const benchpages::YoukuAlbum small = benchpages::flvYoukuAlbum(smallServer.base(), 300);
                    for (const benchpages::GenPage &p : small.pages)
                        smallServer.add(p.target, {p.status, "text/html", p.body});
                    writeConnections(configDir, QStringLiteral("flvpicker"), 8);
                    profile(QStringLiteral("T7-flvpicker"), small);
                    writeConnections(configDir, QStringLiteral("flvpicker"), 1);
                }
            }
        }
    }

    // The list tools, clicked in the window.
    {
        const int lines = quick ? 10000 : 100000;
        // One child run supplies the figures for all the buttons, so its failure turns into a FAIL
        // line for each of them.
        const ChildRun r = runChild(kRunner, {QStringLiteral("tools"), QString::number(lines)}, growthEnv(env));
        // The first string names the button in the child's figures as well as in the target; the
        // second is the caption and serves the target text alone.
        const char *const buttons[][2] = {{"Button2", "删  除"},
                                          {"Button3", "清除所有空格"},
                                          {"Button4", "只清除两边空格"},
                                          {"Button5", "开始替换"},
                                          {"Button6", "倒序排列"}};
        for (const auto &b : buttons) {
            const QString target = QStringLiteral("T2 flvpicker %1 \"%2\", %3 lines of Memo2")
                                       .arg(QLatin1String(b[0]), QString::fromUtf8(b[1]))
                                       .arg(lines);
            // For Button2 at 100,000 lines the figures are looked up as "TOOL_Button2_100000" and
            // "TOOL_Button2_GROWTH", so the line count passed to the child must be the one used
            // here.
            const QByteArray key = QByteArray("TOOL_") + b[0] + "_";
            const double full = r.number(key + QByteArray::number(lines));
            const double growth = r.number(key + "GROWTH");
            // A negative number stands for a missing figure. When the child itself succeeded, only
            // the button concerned fails and the loop goes on to the next.
            if (!r.ok || full < 0 || growth < 0) {
                ++broken;
                fail(target, r.ok ? QStringLiteral("no figure") : r.problem);
                continue;
            }
            // No limit is passed, so the defaults hold: under 1 s at the full size and at most
            // 2.3× for doubling, with "--quick" as well.
            printGrowthFigure(target, full, growth);
        }
    }
    // 2 means that something did not run. A figure that misses its limit shows as FAIL in its line
    // but leaves the status at 0.
    return broken ? 2 : 0;
}
