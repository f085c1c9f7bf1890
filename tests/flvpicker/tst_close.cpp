// Closing the window while a run waits on a server that never answers ends the
// program at once with status 0.

#include "loopbackserver.h"

#include <QProcess>
#include <QtTest>

class TstClose : public QObject {
    Q_OBJECT
private slots:
    void closeDuringHungFetch_data();
    void closeDuringHungFetch();
};

void TstClose::closeDuringHungFetch_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("close box") << QStringLiteral("close");
    QTest::newRow("exit button") << QStringLiteral("button8");
}

void TstClose::closeDuringHungFetch()
{
    QFETCH(QString, how);
    testsupport::LoopbackServer server;
    server.hang("/youku/hang.html");

    QProcess helper;
    helper.setProgram(QStringLiteral(CLOSE_HELPER));
    helper.setArguments({server.url(QStringLiteral("youku/hang.html")), how});
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start();
    QVERIFY(helper.waitForStarted());
    QVERIFY(helper.waitForReadyRead(30000));
    QCOMPARE(helper.readLine().trimmed(), QByteArray("running"));
    // The run's first fetch has reached the server and will never be answered.
    QTRY_VERIFY_WITH_TIMEOUT(!server.requests().isEmpty(), 30000);

    helper.write("close\n");
    helper.closeWriteChannel();
    const bool ended = helper.waitForFinished(30000);
    if (!ended)
        helper.kill();
    QVERIFY2(ended, "the program did not end while its run waited on the server");
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(helper.exitCode(), 0);
    QCOMPARE(server.targets(), QList<QByteArray>{"/youku/hang.html"});
}

QTEST_GUILESS_MAIN(TstClose)
#include "tst_close.moc"
