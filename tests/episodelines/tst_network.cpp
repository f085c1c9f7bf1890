// The [network] settings reach the engine a run fetches with: from the program's INI
// file, from --set and from the flags, the flags winning. A slow server shows how many
// pages travel at once, a connection reset on the first attempt how often a page is
// asked for.

#include "runner.h"

#include "pacedserver.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace episodelinestest;

// Feeds six episode lines to clipharvest.youku-keys and judges the settings by what a local server
// counted. Each data row pairs the text of a [network] section with command-line arguments and the
// result expected from the two together. Both tests answer every path with a page that has no
// player, so a run ends with status 3 even when its fetching works.
class TestNetwork : public QObject {
    Q_OBJECT

private slots:
    void connections_data();
    void connections();
    void retries_data();
    void retries();
};

namespace {

// More than the 4 connections asked for below, so a parallel run has enough pages to overlap.
constexpr int kEpisodes = 6;

// 生成's input: one episode line per page of the server.
QByteArray episodeLines(const testsupport::PacedServer &server)
{
    QByteArray lines;
    for (int i = 1; i <= kEpisodes; ++i)
        lines += "第" + QByteArray::number(i) + "集$" + server.url(QStringLiteral("e%1").arg(i)).toUtf8() + "\r\n";
    return lines;
}

// Empty settings write no file and count as success, so the default rows run without a settings
// file. The write is compared with 0 because QIODevice::write() gives -1 on error.
bool writeIni(const QString &dir, const QByteArray &network)
{
    if (network.isEmpty())
        return true;
    QFile f(dir + QStringLiteral("/clipharvest.ini"));
    return f.open(QIODevice::WriteOnly) && f.write("[network]\n" + network + "\n") > 0;
}

}  // namespace

void TestNetwork::connections_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("parallel");
    QTest::newRow("default") << QByteArray() << QStringList{} << false;
    QTest::newRow("flag") << QByteArray() << QStringList{"--connections", "4"} << true;
    QTest::newRow("--set") << QByteArray() << QStringList{"--set", "network/connections=4"} << true;
    QTest::newRow("file") << QByteArray("connections=4") << QStringList{} << true;
    // The file alone would give a parallel run, so one page at a time here comes from the flag.
    QTest::newRow("flag over file") << QByteArray("connections=4") << QStringList{"--connections", "1"} << false;
}

void TestNetwork::connections()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, args);
    QFETCH(bool, parallel);
    testsupport::PacedServer server;
    testsupport::PacedReply slow;
    slow.body = "<html>no player here</html>";
    // Holds each reply back so that other requests can arrive meanwhile; with instant answers,
    // four connections might never be seen to overlap.
    slow.delayMs = 300;
    server.route("*", slow);
    QTemporaryDir config;
    QVERIFY(writeIni(config.path(), ini));

    const Run r = run(QStringList{"clipharvest.youku-keys"} << args, config.path(), episodeLines(server));
    QVERIFY(r.finished);
    QCOMPARE(whyLine(r, "clipharvest.youku-keys"), QString("%1 failure line(s)").arg(kEpisodes));
    // Every page fetched once, each giving its failure line, in order, whatever the
    // number of connections.
    QCOMPARE(server.targets().size(), kEpisodes);
    QCOMPARE(r.status, 3);
    const QList<QByteArray> lines = r.out.split('\n');
    QCOMPARE(lines.size(), kEpisodes + 1);
    for (int i = 1; i <= kEpisodes; ++i)
        QVERIFY2(lines[i - 1].endsWith("/e" + QByteArray::number(i) + "\r"), lines[i - 1].constData());
    // How far requests overlap depends on timing, so a parallel run need only exceed 1, while a
    // serial one must give exactly 1.
    if (parallel)
        QVERIFY2(server.mostAtOnce() > 1, qPrintable(QString::number(server.mostAtOnce())));
    else
        QCOMPARE(server.mostAtOnce(), 1);
}

void TestNetwork::retries_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("attempts");
    QTest::newRow("default") << QByteArray() << QStringList{} << 2;
    QTest::newRow("flag") << QByteArray() << QStringList{"--retries", "0"} << 1;
    QTest::newRow("file") << QByteArray("retries=0") << QStringList{} << 1;
    QTest::newRow("flag over file") << QByteArray("retries=0") << QStringList{"--retries", "1"} << 2;
    // Three retries are allowed, but only the first attempt is reset: the second is answered and
    // the count stops at 2.
    QTest::newRow("--set over file") << QByteArray("retries=0") << QStringList{"--set", "network/retries=3"} << 2;
}

void TestNetwork::retries()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, args);
    QFETCH(int, attempts);
    testsupport::PacedServer server;
    testsupport::PacedReply flaky;
    flaky.kind = testsupport::PacedReply::Kind::Reset;
    flaky.faultyAttempts = 1;
    flaky.body = "<html>no player here</html>";
    server.route("*", flaky);
    QTemporaryDir config;
    QVERIFY(writeIni(config.path(), ini));

    const Run r = run(QStringList{"clipharvest.youku-keys"} << args, config.path(), episodeLines(server));
    QVERIFY(r.finished);
    // The same status with and without a retry, so only the attempts counted per page below tell
    // the rows apart.
    QCOMPARE(r.status, 3);
    for (int i = 1; i <= kEpisodes; ++i)
        QCOMPARE(server.attempts("/e" + QByteArray::number(i)), attempts);
}

QTEST_GUILESS_MAIN(TestNetwork)
#include "tst_network.moc"
