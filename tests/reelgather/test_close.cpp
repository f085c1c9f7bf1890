// Closing the window while a collection runs ends the program cleanly: the run stops
// at its next step and the program exits with status 0.

#include "fixturesite.h"

#include <QProcess>
#include <QtTest>

using testsupport::LoopbackServer;

class TestClose : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        reeltest::writeSettings(m_server.base(), QStringLiteral("http://movie.test"));
        reeltest::serveYouku(m_server);
        reeltest::serve56(m_server);
    }

    void closeDuringRun_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("episodes");  // what the run left in its episode box
        QTest::addColumn<QList<QByteArray>>("requests");

        auto firstLine = [](const QString &text) { return text.section(QStringLiteral("\r\n"), 0, 0) + "\r\n"; };
        QTest::newRow("Youku") << "Command1"
                               << firstLine(reeltest::withBase(reeltest::kYoukuText2, m_server.base()))
                               << reeltest::kYoukuListing;
        QTest::newRow("56") << "Command2" << firstLine(reeltest::k56Text5) << reeltest::k56Listing;
        QTest::newRow("no collection") << "-" << QString() << QList<QByteArray>{};
    }
    void closeDuringRun()
    {
        QFETCH(QString, command);
        QFETCH(QString, episodes);
        QFETCH(QList<QByteArray>, requests);

        m_server.clearRequests();
        QProcess probe;
        probe.setProgram(QStringLiteral(CLOSEPROBE));
        probe.setArguments({command});
        // The probe's own messages (a sanitizer report among them) belong in this test's output.
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start();
        QVERIFY(probe.waitForStarted());
        if (!probe.waitForFinished(60000)) {
            probe.kill();
            probe.waitForFinished();
            QFAIL("the program did not end after its window was closed");
        }
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()), episodes);
        QCOMPARE(m_server.targets(), requests);
    }

private:
    LoopbackServer m_server;
};

QTEST_GUILESS_MAIN(TestClose)
#include "test_close.moc"
