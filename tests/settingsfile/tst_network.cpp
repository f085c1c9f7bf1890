// Reading [network] from a program's settings file, with its overrides and the messages
// about values passed over.

#include "stderrcapture.h"

#include "settingsfile/network.h"
#include "settingsfile/settingsfile.h"

#include <QTemporaryDir>
#include <QtTest>

using webreq::NetworkSettings;

// Each test writes or names its own settings source and reads it through readNetworkSettings().
// The overrides outlive a test function, so a new test that sets one relies on cleanup() to take
// it away again.
class TestNetwork : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and after each data row, so a file path or
    // value set for one row cannot decide the result of the next.
    void cleanup() { settingsfile::clearOverrides(); }

    void networkSettings_data();
    void networkSettings();
    void networkSettingsOverride();
    void limitsOfEachKey();
};

// The section column is the whole content of the file. The message column leaves out the
// "enginetest: ignoring " prefix and holds %1 for the path, which is known only once the temporary
// directory exists.
void TestNetwork::networkSettings_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<int>("connections");
    QTest::addColumn<int>("retries");
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<QByteArray>("message");
    const QByteArray none;
    // A missing section and keys without a value both give the defaults 1, 2 and 0 in silence.
    QTest::newRow("no section") << QByteArray("[sites]\nyouku=http://y.example/\n") << 1 << 2 << 0 << none;
    QTest::newRow("empty values") << QByteArray("[network]\nconnections=\nretries=\npause=\n") << 1 << 2 << 0 << none;
    QTest::newRow("all set") << QByteArray("[network]\nconnections=4\nretries=0\npause=250\n") << 4 << 0 << 250 << none;
    // The upper limits belong to the range: 8, 5 and 10000 are taken without a message.
    QTest::newRow("the limits") << QByteArray("[network]\nconnections=8\nretries=5\npause=10000\n") << 8 << 5 << 10000
                                << none;
    // A refused value costs only its own key. Here connections falls back to 1 while retries=3
    // from the same section is still used.
    QTest::newRow("connections 0") << QByteArray("[network]\nconnections=0\nretries=3\n") << 1 << 3 << 0
                                   << QByteArray("network/connections in %1: not a whole number from 1 to 8; using 1");
    QTest::newRow("connections 9") << QByteArray("[network]\nconnections=9\n") << 1 << 2 << 0
                                   << QByteArray("network/connections in %1: not a whole number from 1 to 8; using 1");
    QTest::newRow("connections text") << QByteArray("[network]\nconnections=four\npause=20\n") << 1 << 2 << 20
                                      << QByteArray(
                                             "network/connections in %1: not a whole number from 1 to 8; using 1");
    QTest::newRow("retries 6") << QByteArray("[network]\nretries=6\n") << 1 << 2 << 0
                               << QByteArray("network/retries in %1: not a whole number from 0 to 5; using 2");
    QTest::newRow("retries -1") << QByteArray("[network]\nretries=-1\nconnections=2\n") << 2 << 2 << 0
                                << QByteArray("network/retries in %1: not a whole number from 0 to 5; using 2");
    QTest::newRow("pause 10001") << QByteArray("[network]\npause=10001\n") << 1 << 2 << 0
                                 << QByteArray("network/pause in %1: not a whole number from 0 to 10000; using 0");
    // 1.5 lies between 0 and 10000 but is not a whole number, so it is refused and not rounded.
    QTest::newRow("pause 1.5") << QByteArray("[network]\npause=1.5\n") << 1 << 2 << 0
                               << QByteArray("network/pause in %1: not a whole number from 0 to 10000; using 0");
    QTest::newRow("pause text") << QByteArray("[network]\npause=slow\n") << 1 << 2 << 0
                                << QByteArray("network/pause in %1: not a whole number from 0 to 10000; using 0");
    // A file that does not parse is dropped as a whole. The good connections=4 before the broken
    // line is lost too, and the one message names the file and no key.
    QTest::newRow("malformed file") << QByteArray("[network]\nconnections=4\n[sites\nx=1\n") << 1 << 2 << 0
                                    << QByteArray("%1: not a valid settings file; using the defaults");
}

void TestNetwork::networkSettings()
{
    QFETCH(QByteArray, section);
    QFETCH(int, connections);
    QFETCH(int, retries);
    QFETCH(int, pauseMs);
    QFETCH(QByteArray, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("enginetest.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(section);
    // Closing flushes the buffered bytes to disk before the reader opens the file by its path.
    file.close();
    settingsfile::setFileOverride(QStringLiteral("enginetest"), path);

    testsupport::StderrCapture capture;
    const NetworkSettings first = settingsfile::readNetworkSettings(QStringLiteral("enginetest"));
    // The second read must give equal values. As the captured lines are compared as a whole list,
    // it also shows that one bad value is reported once for both reads, not once for each.
    const NetworkSettings again = settingsfile::readNetworkSettings(QStringLiteral("enginetest"));
    const QList<QByteArray> lines = capture.linesStartingWith("enginetest:");
    QCOMPARE(first, (NetworkSettings{connections, retries, pauseMs}));
    QCOMPARE(again, first);
    if (message.isEmpty()) {
        QCOMPARE(lines, QList<QByteArray>{});
    } else {
        // QFETCH made message a local copy, so filling in the path here leaves the data row as it
        // was.
        QCOMPARE(lines, QList<QByteArray>{"enginetest: ignoring " + message.replace("%1", path.toLocal8Bit())});
    }
}

// Overridden values count even though the file named does not exist. Retries has no override and
// stays at its default, which gives 6, 2, 75.
void TestNetwork::networkSettingsOverride()
{
    settingsfile::setFileOverride(QStringLiteral("enginetest"), QStringLiteral("/nonexistent/enginetest.ini"));
    settingsfile::setValueOverride(QStringLiteral("enginetest"), QStringLiteral("network/connections"),
                                   QStringLiteral("6"));
    settingsfile::setValueOverride(QStringLiteral("enginetest"), QStringLiteral("network/pause"), QStringLiteral("75"));
    QCOMPARE(settingsfile::readNetworkSettings(QStringLiteral("enginetest")), (NetworkSettings{6, 2, 75}));
}

// The ranges the reader checks are the engine's own.
void TestNetwork::limitsOfEachKey()
{
    // These are checked while compiling: changing a limit in NetworkSettings stops the build here,
    // a reminder that the rows and messages above spell out the same numbers.
    static_assert(NetworkSettings::kMinConnections == 1 && NetworkSettings::kMaxConnections == 8);
    static_assert(NetworkSettings::kMinRetries == 0 && NetworkSettings::kMaxRetries == 5);
    static_assert(NetworkSettings::kMinPauseMs == 0 && NetworkSettings::kMaxPauseMs == 10000);
    // The defaults are the numbers that the messages above name after "using".
    QCOMPARE(NetworkSettings{}, (NetworkSettings{1, 2, 0}));
}

QTEST_GUILESS_MAIN(TestNetwork)
#include "tst_network.moc"
