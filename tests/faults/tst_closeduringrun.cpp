// Closing each program's window while a run is going ends the program cleanly, with
// status 0 and nothing on standard error (a sanitizer's report included):
// - while a fetch waits on a server that never answers, stalls or trickles, within
//   two seconds and without another request;
// - when reelgather's collection first lets the window handle input, after that step,
//   with the episode box holding what the run had collected by then;
// - while several requests of a run with [network] connections=4 are in flight on a
//   server that never answers them, within two seconds (and, for clipharvest, without
//   another request).
// The window runs in a child process, as the real program does.

#include "faultserver.h"
#include "loopbackserver.h"
#include "pacedserver.h"
#include "timing.h"
#include "tests/reelgather/fixturesite.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QtTest>

#include <algorithm>

using testsupport::Fault;
using testsupport::FaultServer;
using testsupport::LoopbackServer;
using testsupport::Misbehaviour;

// Runs CLOSEPROBE as a child process in every test and judges the run by how that process exits.
// Except at a yield, the child prints "running", the test waits until a local server has logged
// the expected requests, and a "close" line on the child's standard input then starts the timed
// part. At a yield nothing is sent: the probe runs to its end, and its standard output and the
// request log are compared. Settings reach the child as ini files under XDG_CONFIG_HOME, so they
// must be on disk before it starts. The tests share server and clear it before use, while sites is
// filled once and later loses only its request log.
Q_DECLARE_METATYPE(Fault)

namespace {

// Read afresh at each call, so the result follows a change of the variable within this process, as
// in initTestCase. With the variable unset this is empty and the paths built on it start at the
// root.
QString configDir()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME");
}

// reelgather's collections at a yield read their sites from a settings file of their
// own, so that the fetch rows keep the programs' own defaults.
QString yieldConfigDir()
{
    // Built on the current value: called while the variable already names the at-yield folder,
    // this would give at-yield/at-yield.
    return configDir() + QStringLiteral("/at-yield");
}

}  // namespace

class TstCloseDuringRun : public QObject {
    Q_OBJECT
    FaultServer server;
    // Serves the pages for closeAtAYield. Its base address is written into a settings file in
    // initTestCase, so it has to be the same server for the whole test run.
    LoopbackServer sites;

private slots:
    void initTestCase()
    {
        QDir().mkpath(configDir());
        QSettings clip(configDir() + QStringLiteral("/clipharvest.ini"), QSettings::IniFormat);
        // Sends clipharvest's Tudou requests to the local server. The other runs are handed an
        // address on that server as an argument.
        clip.setValue(QStringLiteral("sites/tudou"), server.base());
        // Writes the file now, because the children that read it are separate processes.
        clip.sync();

        // writeSettings takes no folder, so the variable is switched around the call. It has to be
        // put back: children started without an environment of their own inherit it, and the fetch
        // rows would then read the yield settings.
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", yieldConfigDir().toLocal8Bit());
        reeltest::writeSettings(sites.base(), QStringLiteral("http://movie.test"));
        qputenv("XDG_CONFIG_HOME", saved);
        // These pages stay in place for all the yield rows, since only the request log of sites is
        // cleared afterwards.
        reeltest::serveYouku(sites);
        reeltest::serve56(sites);
    }

    // Five runs with three faults each give 15 rows, and flvpicker's exit button adds two more.
    void closeWhileAFetchWaits_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("path");
        // A test column needs a type known to Qt's meta-object system, which the declaration at
        // the top provides for Fault.
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("how");          // "close": the close box; "button8": flvpicker's exit button
        QTest::addColumn<bool>("firstFetchOnly");  // the run made no request beyond the one that waits
        const QList<std::pair<const char *, Fault>> faults = {{"no answer", Fault::NoAnswer},
                                                              {"headers then silence", Fault::HeadersThenSilence},
                                                              {"trickling body", Fault::TrickleBody}};
        const QList<std::pair<const char *, const char *>> runs = {{"flvpicker", "youku/playlist_show/id_51.html"},
                                                                   {"clipharvest-sina", "a/1215459.html"},
                                                                   {"clipharvest-feed", "playlist/id/1608305/"},
                                                                   {"clipharvest-generate", "v_show/id_a.html"},
                                                                   {"reelgather", "playlist_show/id_750026.html"}};
        for (const auto &[program, path] : runs) {
            const bool flv = QByteArray(program) == "flvpicker";
            for (const auto &[name, fault] : faults) {
                // The flag is true here for one row, flvpicker with no answer; of the two exit
                // button rows below, the no-answer one sets it too.
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(program), QLatin1String(name))))
                    << QString::fromLatin1(program) << QString::fromLatin1(path) << fault << QStringLiteral("close")
                    << (flv && fault == Fault::NoAnswer);
            }
        }
        QTest::newRow("flvpicker, no answer, exit button")
            << QStringLiteral("flvpicker") << QStringLiteral("youku/hang.html") << Fault::NoAnswer
            << QStringLiteral("button8") << true;
        QTest::newRow("flvpicker, headers then silence, exit button")
            << QStringLiteral("flvpicker") << QStringLiteral("youku/hang.html") << Fault::HeadersThenSilence
            << QStringLiteral("button8") << false;
    }

    // The fault is set for "*", so whatever address the run derives from its argument meets it,
    // not just the path in the row.
    void closeWhileAFetchWaits()
    {
        QFETCH(QString, program);
        QFETCH(QString, path);
        QFETCH(Fault, fault);
        QFETCH(QString, how);
        QFETCH(bool, firstFetchOnly);
        server.clear();
        Misbehaviour m;
        m.fault = fault;
        // Gives the faults that send part of a reply something to send.
        m.body = "<html>";
        server.setFault("*", m);

        QProcess probe;
        probe.setProgram(QStringLiteral(CLOSEPROBE));
        probe.setArguments({program, server.url(path), how});
        probe.start();
        QVERIFY(probe.waitForStarted());
        // Fails as well when the probe ends without printing anything, so a broken start shows
        // here and not as a slow close.
        QVERIFY(probe.waitForReadyRead(30000));
        QCOMPARE(probe.readLine().trimmed(), QByteArray("running"));
        // The run's fetch has reached the server, which keeps it waiting.
        QTRY_VERIFY_WITH_TIMEOUT(!server.targets().isEmpty(), 30000);
        // Lets the run settle into its wait, and gives an unwanted second request time to reach
        // the log before the close.
        QTest::qWait(300);

        QElapsedTimer clock;
        // Started before the write, so the time covers delivery of the command, the close and the
        // exit of the process.
        clock.start();
        probe.write("close\n");
        // The channel closes once the pending line has been written, so the probe reads "close"
        // and then the end of its input.
        probe.closeWriteChannel();
        // Far longer than the limit checked below, so a slow end is told apart from none: a
        // process that takes 10 s counts as ended and then fails with its time in the message.
        const bool ended = probe.waitForFinished(30000);
        const qint64 took = clock.elapsed();
        if (!ended)
            probe.kill();
        QVERIFY2(ended, "the program did not end after its window was closed");
        const QByteArray errors = probe.readAllStandardError();
        // Checked before the exit code, which means nothing after a crash.
        QVERIFY2(probe.exitStatus() == QProcess::NormalExit, errors.constData());
        // Tested apart from the comparison with 0 so that the failure message carries what the
        // probe wrote to standard error.
        QVERIFY2(probe.exitCode() != 3, errors.constData());  // a control the probe could not find
        QCOMPARE(probe.exitCode(), 0);
        QVERIFY2(took < testsupport::scaledMs(2000), qPrintable(QStringLiteral("took %1 ms").arg(took)));
        // Needed besides the exit code, because the undefined behaviour sanitizer by default
        // reports a "runtime error" and lets the program go on to end with 0.
        QVERIFY2(!errors.contains("Sanitizer") && !errors.contains("runtime error"), errors.constData());
        // The whole log is compared, so a retry fails too: for youku/hang.html it must be exactly
        // one "/youku/hang.html".
        if (firstFetchOnly)
            QCOMPARE(server.targets(), QList<QByteArray>{"/" + path.toLatin1()});
    }

    void closeDuringAParallelRun_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("how");
        QTest::newRow("flvpicker, close box") << QStringLiteral("flvpicker") << QStringLiteral("close");
        QTest::newRow("flvpicker, exit button") << QStringLiteral("flvpicker") << QStringLiteral("button8");
    }

    // The run goes from the play list page to its list page and then to the episodes, so the log
    // should stop at 2 + 4 = 6 requests, with two episodes still queued.
    void closeDuringAParallelRun()
    {
        QFETCH(QString, program);
        QFETCH(QString, how);
        // A Youku play list whose one list page links six episode pages; none of them
        // ever answers, so four of them stay in flight at once.
        testsupport::PacedServer paced;
        const auto body = [](const QByteArray &text) {
            testsupport::PacedReply r;
            r.body = text;
            return r;
        };
        // The link in this page leads the run to the list page routed below.
        paced.route("/youku/playlist_show_id_51.html",
                    body("<a class=\"hover\">1</a><a href=\"x_orderby_2_page_1.html\">"));
        QByteArray list;
        // The links are absolute, so the episode requests come back to this server; the first is
        // for youku/v_show/id_1.html, titled ep1.
        for (int i = 1; i <= 6; ++i)
            list += "<li><a rel=\"priv\" href=\""
                + paced.url(QStringLiteral("youku/v_show/id_%1.html").arg(i)).toLatin1()
                + "\" target=\"_blank\" title=\"ep" + QByteArray::number(i) + "\">ep" + QByteArray::number(i) + "</a>"
                + QByteArray(60, ' ') + "</li>\n";
        paced.route("/youku/playlist_show_id_51_orderby_2_page_1.html", body(list));
        testsupport::PacedReply hang;
        hang.kind = testsupport::PacedReply::Kind::Hang;
        // Catches the paths without a route of their own, here the six episode pages. A hanging
        // reply keeps its connection busy, so the fifth page cannot start.
        paced.route("*", hang);

        // A folder of its own keeps connections=4 away from the tests that run with the default
        // settings.
        const QString dir = configDir() + QStringLiteral("/parallel");
        QDir().mkpath(dir);
        QFile ini(dir + QStringLiteral("/") + program + QStringLiteral(".ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[network]\nconnections=4\n");
        // Flushes the text to disk before the child starts and reads it.
        ini.close();

        QProcess probe;
        probe.setProgram(QStringLiteral(CLOSEPROBE));
        probe.setArguments({program, paced.url(QStringLiteral("youku/playlist_show_id_51.html")), how});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Changes the child's environment only; this process and the other tests keep theirs.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir);
        probe.setProcessEnvironment(environment);
        probe.start();
        QVERIFY(probe.waitForStarted());
        QVERIFY(probe.waitForReadyRead(30000));
        QCOMPARE(probe.readLine().trimmed(), QByteArray("running"));
        // The two list pages, then four episode pages at once.
        QTRY_COMPARE_WITH_TIMEOUT(paced.targets().size(), 6, 30000);
        // The count could pass through 6 on its way to 8. Looking again after a pause shows that
        // the limit of four holds.
        QTest::qWait(300);
        QCOMPARE(paced.targets().size(), 6);

        QElapsedTimer clock;
        clock.start();
        probe.write("close\n");
        probe.closeWriteChannel();
        const bool ended = probe.waitForFinished(30000);
        const qint64 took = clock.elapsed();
        if (!ended)
            probe.kill();
        QVERIFY2(ended, "the program did not end after its window was closed");
        const QByteArray errors = probe.readAllStandardError();
        QVERIFY2(probe.exitStatus() == QProcess::NormalExit, errors.constData());
        QVERIFY2(probe.exitCode() != 3, errors.constData());
        QCOMPARE(probe.exitCode(), 0);
        QVERIFY2(took < testsupport::scaledMs(2000), qPrintable(QStringLiteral("took %1 ms").arg(took)));
        QVERIFY2(!errors.contains("Sanitizer") && !errors.contains("runtime error"), errors.constData());
        // Ending the four waiting fetches frees their connections, and the two queued pages must
        // not take them.
        QCOMPARE(paced.targets().size(), 6);
    }

    // reelgather's row of the run above: its Youku play list names two episode pages
    // that can be fetched, and both wait on the server at once.
    void closeDuringAParallelReelgatherRun()
    {
        const QString dir = configDir() + QStringLiteral("/parallel-reelgather");
        QDir().mkpath(dir);
        QFile ini(dir + QStringLiteral("/reelgather.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[network]\nconnections=4\n");
        ini.close();
        server.clear();
        const QString b = server.base();
        // Pages served by path are answered although "*" carries the fault, so the run gets
        // through its listing and stalls on the episodes. The base put into them makes their links
        // lead back here.
        server.serve("/playlist_show/id_750026_orderby_9_page_1.html", reeltest::page("youku/list1.html", b));
        server.serve("/playlist_show/id_750026_orderby_9_page_2.html", reeltest::page("youku/list2.html", b));
        Misbehaviour m;
        m.fault = Fault::NoAnswer;
        server.setFault("*", m);

        QProcess probe;
        probe.setProgram(QStringLiteral(CLOSEPROBE));
        probe.setArguments({QStringLiteral("reelgather"), server.url(reeltest::kYoukuPath), QStringLiteral("close")});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir);
        probe.setProcessEnvironment(environment);
        probe.start();
        QVERIFY(probe.waitForStarted());
        QVERIFY(probe.waitForReadyRead(30000));
        QCOMPARE(probe.readLine().trimmed(), QByteArray("running"));
        // The two list pages, then both episode pages at once, each waiting (in
        // whichever order the two connections bring them).
        const auto sorted = [](QList<QByteArray> t) {
            // Sorts a copy, as the parameter is taken by value. Repeats are kept, so a page asked
            // for twice still makes the lists differ.
            std::sort(t.begin(), t.end());
            return t;
        };
        const QList<QByteArray> inFlight = sorted(reeltest::kYoukuRequests);
        QTRY_COMPARE_WITH_TIMEOUT(sorted(server.targets()), inFlight, 30000);
        QTest::qWait(300);
        QCOMPARE(sorted(server.targets()), inFlight);

        QElapsedTimer clock;
        clock.start();
        probe.write("close\n");
        probe.closeWriteChannel();
        const bool ended = probe.waitForFinished(30000);
        const qint64 took = clock.elapsed();
        if (!ended)
            probe.kill();
        QVERIFY2(ended, "the program did not end after its window was closed");
        const QByteArray errors = probe.readAllStandardError();
        QVERIFY2(probe.exitStatus() == QProcess::NormalExit, errors.constData());
        QVERIFY2(probe.exitCode() != 3, errors.constData());
        QCOMPARE(probe.exitCode(), 0);
        QVERIFY2(took < testsupport::scaledMs(2000), qPrintable(QStringLiteral("took %1 ms").arg(took)));
        QVERIFY2(!errors.contains("Sanitizer") && !errors.contains("runtime error"), errors.constData());
        QCOMPARE(sorted(server.targets()), inFlight);
    }

    // clipharvest's row of the run above: 优酷's 生成 over six episode lines, none of
    // whose pages ever answers, so four of them wait on the server at once.
    void closeDuringAParallelClipharvestRun()
    {
        const QString dir = configDir() + QStringLiteral("/parallel-clipharvest");
        QDir().mkpath(dir);
        QFile ini(dir + QStringLiteral("/clipharvest.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[network]\nconnections=4\n");
        ini.close();
        server.clear();
        Misbehaviour m;
        m.fault = Fault::NoAnswer;
        server.setFault("*", m);

        QProcess probe;
        probe.setProgram(QStringLiteral(CLOSEPROBE));
        // The address is a pattern: %1 stands for the episode number, so number 3 asks for
        // /v_show/id_3.html.
        probe.setArguments({QStringLiteral("clipharvest-generate-parallel"),
                            server.url(QStringLiteral("v_show/id_%1.html")), QStringLiteral("close")});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir);
        probe.setProcessEnvironment(environment);
        probe.start();
        QVERIFY(probe.waitForStarted());
        QVERIFY(probe.waitForReadyRead(30000));
        QCOMPARE(probe.readLine().trimmed(), QByteArray("running"));
        const auto sorted = [](QList<QByteArray> t) {
            std::sort(t.begin(), t.end());
            return t;
        };
        // Compared with a sorted log without being sorted itself, so it must be written in byte
        // order, where id_10 would come before id_2.
        const QList<QByteArray> inFlight
            = {"/v_show/id_1.html", "/v_show/id_2.html", "/v_show/id_3.html", "/v_show/id_4.html"};
        QTRY_COMPARE_WITH_TIMEOUT(sorted(server.targets()), inFlight, 30000);
        QTest::qWait(300);
        QCOMPARE(sorted(server.targets()), inFlight);

        QElapsedTimer clock;
        clock.start();
        probe.write("close\n");
        probe.closeWriteChannel();
        const bool ended = probe.waitForFinished(30000);
        const qint64 took = clock.elapsed();
        if (!ended)
            probe.kill();
        QVERIFY2(ended, "the program did not end after its window was closed");
        const QByteArray errors = probe.readAllStandardError();
        QVERIFY2(probe.exitStatus() == QProcess::NormalExit, errors.constData());
        QVERIFY2(probe.exitCode() != 3, errors.constData());
        QCOMPARE(probe.exitCode(), 0);
        QVERIFY2(took < testsupport::scaledMs(2000), qPrintable(QStringLiteral("took %1 ms").arg(took)));
        QVERIFY2(!errors.contains("Sanitizer") && !errors.contains("runtime error"), errors.constData());
        // The two lines still to come were never asked for.
        QCOMPARE(sorted(server.targets()), inFlight);
    }

    void closeAtAYield_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("episodes");  // what the run left in its episode box
        QTest::addColumn<QList<QByteArray>>("requests");

        // Keeps the text up to the first line break and puts the break back: "a\r\nb\r\n" becomes
        // "a\r\n". That is the one episode line collected when the window first handles input.
        auto firstLine = [](const QString &text) { return text.section(QStringLiteral("\r\n"), 0, 0) + "\r\n"; };
        QTest::newRow("reelgather, Youku")
            << "Command1" << firstLine(reeltest::withBase(reeltest::kYoukuText2, sites.base()))
            << reeltest::kYoukuListing;
        QTest::newRow("reelgather, 56") << "Command2" << firstLine(reeltest::k56Text5) << reeltest::k56Listing;
        // The case without a collection: the probe must still end with 0, print nothing and ask
        // the server for nothing.
        QTest::newRow("reelgather, no collection") << "-" << QString() << QList<QByteArray>{};
    }

    // Needs no "running" line and no "close" command, because the probe closes the window itself
    // at the yield; the test only waits for it to end.
    void closeAtAYield()
    {
        QFETCH(QString, command);
        QFETCH(QString, episodes);
        QFETCH(QList<QByteArray>, requests);

        // Drops the log of the row before but keeps the pages, which are served only once.
        sites.clearRequests();
        QProcess probe;
        probe.setProgram(QStringLiteral(CLOSEPROBE));
        probe.setArguments({QStringLiteral("reelgather-yield"), command});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), yieldConfigDir());
        probe.setProcessEnvironment(environment);
        probe.start();
        QVERIFY(probe.waitForStarted());
        if (!probe.waitForFinished(60000)) {
            probe.kill();
            probe.waitForFinished();
            QFAIL("the program did not end after its window was closed");
        }
        const QByteArray errors = probe.readAllStandardError();
        QVERIFY2(probe.exitStatus() == QProcess::NormalExit, errors.constData());
        QVERIFY2(probe.exitCode() != 3, errors.constData());
        QCOMPARE(probe.exitCode(), 0);
        QVERIFY2(!errors.contains("Sanitizer") && !errors.contains("runtime error"), errors.constData());
        // Standard output must hold the episode box's text and nothing else, as the comparison is
        // exact.
        QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()), episodes);
        // Compared unsorted, so the order of the requests counts here, unlike in the parallel
        // runs.
        QCOMPARE(sites.targets(), requests);
    }
};

// No GUI application is needed in this process, since the windows live in the child.
QTEST_GUILESS_MAIN(TstCloseDuringRun)
#include "tst_closeduringrun.moc"
