// SIGINT or SIGTERM in the middle of a run: the run ends at once, the lines gathered
// so far are written whole, and the status says which signal stopped it.

#include "timing.h"
#include "runner.h"

#include "loopbackserver.h"
#include "samplesites/samplesites.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

using namespace episodelinestest;

class TestStop : public QObject {
    Q_OBJECT

private slots:
    void stopMidRun_data();
    void stopMidRun();
    void stopKeepsOutputFile();
};

void TestStop::stopMidRun_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("step");  // the sample run whose fetches the command makes
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("status");
    QTest::newRow("56 生成, SIGINT") << "clipharvest.56-keys"
                                     << "生成"
                                     << "Text4" << int(SIGINT) << 130;
    QTest::newRow("56 生成, SIGTERM") << "clipharvest.56-keys"
                                      << "生成"
                                      << "Text4" << int(SIGTERM) << 143;
    QTest::newRow("youku 生成, SIGINT") << "clipharvest.youku-keys"
                                        << "生成"
                                        << "Text24" << int(SIGINT) << 130;
    // flvpicker's client waits 60 s without data here: only the wait hook ends its
    // fetch in time.
    QTest::newRow("flvpicker 56, SIGINT") << "flvpicker.56"
                                          << "开   始   分   析"
                                          << "Memo2" << int(SIGINT) << 130;
}

void TestStop::stopMidRun()
{
    QFETCH(QString, command);
    QFETCH(QString, step);
    QFETCH(QString, box);
    QFETCH(int, signal);
    QFETCH(int, status);

    const bool youku = command.contains("youku");
    const bool flv = command.startsWith("flvpicker");
    const samplesites::SiteKey key{flv ? samplesites::Program::Flvpicker : samplesites::Program::Clipharvest,
                                   youku ? "youku" : "site56"};
    testsupport::LoopbackServer server;
    const samplesites::SampleSet set = samplesites::buildSampleSet(server.base(), {}, {key});
    const samplesites::ExpectedRun *gen = set.run(key, step);
    const samplesites::ExpectedRun *list = flv ? gen : set.run(key, "正序");
    QVERIFY(gen && list);
    // Three episode pages answer, the fourth never does: a server that has gone slow.
    // flvpicker fetches its first list page before them.
    const int answered = 3;
    const int hangAt = answered + (flv ? 1 : 0);
    QVERIFY(gen->fetches.size() > hangAt);
    for (int i = 0; i < gen->fetches.size(); ++i) {
        const QByteArray target = set.routes.targetOf(gen->fetches[i]);
        if (i == hangAt)
            server.hang(target);
        else if (const samplesites::Page *page = set.routes.findAddress(gen->fetches[i]))
            server.serveBytes(target, page->body, page->contentType, page->status);
    }
    const QString input = flv ? QString() : list->box(youku ? "Text22" : "Text3")->text;
    QStringList args{command};
    if (flv)
        args << "--pages" << gen->pageCount << set.sample(key)->sampleAddress;

    QTemporaryDir config;
    QString error;
    QVERIFY2(!samplesites::writeSettings(config.path(), server.base(), &error).isEmpty(), qPrintable(error));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config.path());
    p.setProcessEnvironment(env);
    p.start(executable(), args);
    QVERIFY(p.waitForStarted());
    p.write(input.toUtf8());
    p.closeWriteChannel();

    const QByteArray hung = set.routes.targetOf(gen->fetches[hangAt]);
    QTRY_VERIFY_WITH_TIMEOUT(server.targets().contains(hung), 20000);
    QCOMPARE(p.state(), QProcess::Running);
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(p.processId()), signal);
    QVERIFY(p.waitForFinished(int(testsupport::scaledMs(10000))));
    // Well before any time-out of the hung request.
    QVERIFY2(clock.elapsed() < testsupport::scaledMs(5000), qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), status);

    // Exactly the lines of the pages that answered, each whole.
    const QStringList all = gen->box(box)->lines;
    const QString expected = QStringList(all.mid(0, answered)).join("\r\n") + "\r\n";
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), expected);
    // The engine abandoned the hung fetch and the run came back by itself: nothing was
    // written past a run still under way.
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QString());
}

// A stopped run is no good run: -o's file stays as it was, and no temporary file is
// left beside it.
void TestStop::stopKeepsOutputFile()
{
    testsupport::LoopbackServer server;
    server.hang("/playlist/rss.do?lid=1");
    QTemporaryDir dir;
    const QString target = dir.filePath("tudou.txt");
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write("good\n"), qint64(5));
    }
    QTemporaryDir config;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config.path());
    p.setProcessEnvironment(env);
    p.start(executable(), {"-o", target, "reelgather.tudou", server.base() + "playlist/id/1/"});
    QVERIFY(p.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(server.targets().contains("/playlist/rss.do?lid=1"), 20000);
    // The temporary file is there while the run goes.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    ::kill(pid_t(p.processId()), SIGTERM);
    QVERIFY(p.waitForFinished(int(testsupport::scaledMs(10000))));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 143);
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("good\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"tudou.txt"});
}

QTEST_GUILESS_MAIN(TestStop)
#include "tst_stop.moc"
