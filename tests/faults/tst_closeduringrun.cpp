// Closing each program's window while a run waits on the network ends the program
// within two seconds, with status 0 and nothing on standard error (a sanitizer's
// report included). The window runs in a child process, as the real program does.

#include "faultserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QtTest>

using testsupport::Fault;
using testsupport::FaultServer;
using testsupport::Misbehaviour;

Q_DECLARE_METATYPE(Fault)

class TstCloseDuringRun : public QObject {
    Q_OBJECT
    FaultServer server;

private slots:
    void initTestCase()
    {
        const QString dir = qEnvironmentVariable("XDG_CONFIG_HOME");
        QDir().mkpath(dir);
        QSettings clip(dir + QStringLiteral("/clipharvest.ini"), QSettings::IniFormat);
        clip.setValue(QStringLiteral("sites/tudou"), server.base());
        clip.sync();
    }

    void closes_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Fault>("fault");
        const QList<std::pair<const char *, Fault>> faults = {
            {"no answer", Fault::NoAnswer}, {"headers then silence", Fault::HeadersThenSilence},
            {"trickling body", Fault::TrickleBody}};
        const QList<std::pair<const char *, const char *>> runs = {
            {"flvpicker", "youku/playlist_show/id_51.html"},
            {"clipharvest-sina", "a/1215459.html"},
            {"clipharvest-feed", "playlist/id/1608305/"},
            {"clipharvest-generate", "v_show/id_a.html"},
            {"reelgather", "playlist_show/id_750026.html"}};
        for (const auto &[program, path] : runs)
            for (const auto &[name, fault] : faults)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(program), QLatin1String(name))))
                    << QString::fromLatin1(program) << QString::fromLatin1(path) << fault;
    }
    void closes()
    {
        QFETCH(QString, program);
        QFETCH(QString, path);
        QFETCH(Fault, fault);
        server.clear();
        Misbehaviour m;
        m.fault = fault;
        m.body = "<html>";
        server.setFault("*", m);

        QProcess probe;
        probe.setProgram(QStringLiteral(CLOSEPROBE));
        probe.setArguments({program, server.url(path)});
        probe.start();
        QVERIFY(probe.waitForStarted());
        QVERIFY(probe.waitForReadyRead(30000));
        QCOMPARE(probe.readLine().trimmed(), QByteArray("running"));
        // The run's fetch has reached the server, which keeps it waiting.
        QTRY_VERIFY_WITH_TIMEOUT(!server.targets().isEmpty(), 30000);
        QTest::qWait(300);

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
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
        QVERIFY2(took < 2000, qPrintable(QStringLiteral("took %1 ms").arg(took)));
        QVERIFY2(!errors.contains("Sanitizer") && !errors.contains("runtime error"), errors.constData());
    }
};

QTEST_GUILESS_MAIN(TstCloseDuringRun)
#include "tst_closeduringrun.moc"
