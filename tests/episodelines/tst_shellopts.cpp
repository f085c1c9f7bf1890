// The shell user's options of episodelines: -o FILE, --archive FILE, -a FILE,
// --verbose, --timeout, --user-agent and --proxy, from real runs against loopback
// servers.

#include "runner.h"

#include "loopbackserver.h"
#include "samplesites/samplesites.h"
#include "samplesites/server.h"
#include "timing.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace episodelinestest;

namespace {

// The site most tests here use. Its episodes come from a single feed, so one faulty answer decides
// how the whole run ends.
const samplesites::SiteKey kTudou{samplesites::Program::Reelgather, "tudou"};

// A file that cannot be opened gives a text of its own, so a comparison with the expected contents
// fails and shows why, instead of looking like an empty file.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "(unreadable)";
    return f.readAll();
}

// The bytes may still be in QFile's buffer after write(), so flush() is part of the result: a
// failed write to the disk makes this false as well.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

// An episode line is a name, a $ and a value, and the archive stores only the value. The first $
// counts, so a$b$c gives b$c; a line without one is its own value.
QString valueOf(const QString &line)
{
    const qsizetype dollar = line.indexOf(u'$');
    return dollar >= 0 ? line.mid(dollar + 1) : line;
}

}  // namespace

// Most tests compare a run that uses an option with the sample's expected text or with the same
// run without it. initTestCase() has to come first, since the data functions already use both
// servers' addresses and one of them runs the program itself.
class TestShellOptions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void outputFile_data();
    void outputFile();
    void outputFileNew();
    void archive();
    void archiveFoundNothing();
    void archiveFollowsOutputFile();
    void jsonlFailureLines();
    void batch_data();
    void batch();
    void batchRefusesBadAddress();
    void verbose();
    void timeout_data();
    void timeout();
    void agentAndProxy_data();
    void agentAndProxy();

private:
    // Both helpers use what sample(), run() and box() return without checking it, so the sample
    // set must contain this site, its 采集 run and the box Text8.
    QString tudouAddress() const { return m_sample.sampleSet().sample(kTudou)->sampleAddress; }
    QString tudouText() const { return m_sample.sampleSet().run(kTudou, "采集")->box("Text8")->text; }

    samplesites::SampleServer m_sample;
    testsupport::LoopbackServer m_faults;
    QTemporaryDir m_config;
};

void TestShellOptions::initTestCase()
{
    QString error;
    QVERIFY2(m_sample.start(0, &error), qPrintable(error));
    QVERIFY2(!samplesites::writeSettings(m_config.path(), m_sample.base(), &error).isEmpty(), qPrintable(error));
    // Both the address given to clipharvest.56 and its first list page break off, so the run fails
    // whichever of them it asks for.
    m_faults.cut("/w29/album-aid-1.html");
    m_faults.cut("/w29/album-p-1_aid-1.html");
    // reelgather.tudou reads a play list's feed: cut, it breaks off; answering 500, it
    // finds nothing; hanging, it times out.
    m_faults.cut("/cut/playlist/rss.do?lid=1");
    // The first part of the path picks the behaviour, and the feed is looked for under the same
    // prefix: none/playlist/id/1/ leads to none/playlist/rss.do?lid=1. One server can so offer the
    // same play list in three faulty forms.
    m_faults.serveStatus("/none/playlist/rss.do?lid=1", 500, "<html>oops</html>");
    m_faults.hang("/hang/playlist/rss.do?lid=1");
    m_faults.hang("/hang/w29/album-p-1_aid-1.html");
    m_faults.serveBytes("/seen", "<html></html>");
    // An empty expected text would let comparisons with an empty output pass, so it is ruled out
    // once for all the tests.
    QVERIFY(!tudouText().isEmpty());
}

// The replaced column says whether the new lines take the place of the old file. A partial result
// with status 3 does, while statuses 2 and 4 leave the old file alone.
void TestShellOptions::outputFile_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("replaced");
    const QString f = m_faults.base();
    QTest::newRow("0 replaces") << QStringList{"reelgather.tudou", tudouAddress()} << QByteArray() << 0 << true;
    // Youku's keys step writes a failure line for each removed episode: status 3.
    const samplesites::SiteKey youku{samplesites::Program::Clipharvest, "youku"};
    // The keys step reads a list from standard input, so the list is made here by a real run and
    // passed to the test as its input.
    const Run list = run({"clipharvest.youku", m_sample.sampleSet().sample(youku)->sampleAddress}, m_config.path());
    QCOMPARE(list.status, 0);
    QTest::newRow("3 replaces") << QStringList{"clipharvest.youku-keys"} << list.out << 3 << true;
    QTest::newRow("2 keeps the old file")
        << QStringList{"clipharvest.56", f + "w29/album-aid-1.html"} << QByteArray() << 2 << false;
    QTest::newRow("4 keeps the old file")
        << QStringList{"reelgather.tudou", f + "none/playlist/id/1/"} << QByteArray() << 4 << false;
}

void TestShellOptions::outputFile()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(bool, replaced);
    QTemporaryDir dir;
    const QString target = dir.filePath("series.txt");
    QVERIFY(writeFile(target, "the last good file\r\n"));
    // The same run without -o supplies the expected bytes and messages, so this test needs no
    // expected text of its own for any row.
    const Run plain = run(args, m_config.path(), input);
    QCOMPARE(plain.status, status);
    const Run r = run(QStringList{"-o", target} + args, m_config.path(), input);
    QCOMPARE(r.status, status);
    QVERIFY(r.out.isEmpty());
    // -o moves the lines into the file but must not change what is said on standard error.
    QCOMPARE(r.err, plain.err);
    QCOMPARE(readFile(target), replaced ? plain.out : QByteArray("the last good file\r\n"));
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"series.txt"});
}

// A run that fails makes no file where there was none; one that succeeds makes it.
void TestShellOptions::outputFileNew()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("new.txt");
    const Run failed
        = run({"--output", target, "clipharvest.56", m_faults.base() + "w29/album-aid-1.html"}, m_config.path());
    QCOMPARE(failed.status, 2);
    QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
    const Run done = run({"--output", target, "reelgather.tudou", tudouAddress()}, m_config.path());
    QCOMPARE(done.status, 0);
    QCOMPARE(QString::fromUtf8(readFile(target)), tudouText());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"new.txt"});
}

// Three runs with one album: the first with half the values archived, the second the same in
// jsonl, the third with everything archived. The order matters, because each run changes the
// archive.
void TestShellOptions::archive()
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("archive.txt");
    QStringList episodes;
    for (const QString &l : m_sample.sampleSet().run(kTudou, "采集")->box("Text8")->lines)
        if (!l.isEmpty())
            episodes << l;
    // With four episodes, two are held and two are new, so neither the skipping nor the writing is
    // tested on a single line.
    QVERIFY(episodes.size() >= 4);
    // An archive that holds every second value already: only the others are written.
    QByteArray held;
    QStringList expected;
    QStringList values;
    // Even positions go into the archive and odd ones are expected in the output. For four
    // episodes the archive holds the values at 0 and 2, and the run must write the lines at 1 and
    // 3.
    for (int i = 0; i < episodes.size(); ++i) {
        values << valueOf(episodes[i]);
        if (i % 2 == 0)
            held += valueOf(episodes[i]).toUtf8() + '\n';
        else
            expected << episodes[i];
    }
    QVERIFY(writeFile(archive, held));
    // --lf leaves no carriage return at the end of a line, so splitting at \n gives lines that can
    // be compared directly.
    const QStringList args{"reelgather.tudou", "--lf", "--archive", archive, tudouAddress()};
    const Run first = run(args, m_config.path());
    QCOMPARE(first.status, 0);
    QVERIFY(first.err.isEmpty());
    QCOMPARE(QString::fromUtf8(first.out).split(u'\n', Qt::SkipEmptyParts), expected);
    // The archive now holds every value, each once.
    const QStringList archived = QString::fromUtf8(readFile(archive)).split(u'\n', Qt::SkipEmptyParts);
    // The sets are compared first, as the order within the archive is not fixed here. The
    // comparison of sizes then fails if a value was written twice, which a set would hide.
    QCOMPARE(QSet<QString>(archived.cbegin(), archived.cend()), QSet<QString>(values.cbegin(), values.cend()));
    QCOMPARE(archived.size(), QSet<QString>(values.cbegin(), values.cend()).size());
    // In jsonl, each line keeps its place in the box, the archived ones left out.
    QVERIFY(writeFile(archive, held));
    // The first run filled the archive, so it was put back to half before this one; otherwise
    // there would be no records to look at.
    const Run json
        = run({"reelgather.tudou", "--format", "jsonl", "--archive", archive, tudouAddress()}, m_config.path());
    QCOMPARE(json.status, 0);
    const QList<QByteArray> records = json.out.split('\n');
    // The output ends in a line end, so split() gives one empty element after the last record.
    QCOMPARE(records.size(), expected.size() + 1);
    for (int i = 0; i < expected.size(); ++i) {
        const QJsonObject o = QJsonDocument::fromJson(records[i]).object();
        QCOMPARE(o.value("line").toString(), expected[i]);
        // The index counts from 1 over the whole box and not over the lines written. The first new
        // line, at position 1 in the list, has index 2 and the next, at position 3, has index 4,
        // which is 2 * i + 2.
        QCOMPARE(o.value("index").toInteger(), 2 * i + 2);
    }
    const QByteArray after = readFile(archive);
    // The same album again: nothing new, and that is no failure.
    const Run second = run(args, m_config.path());
    // An empty output is status 0 here because episodes were found and then left out as known. A
    // run that finds none is status 4, with or without an archive.
    QCOMPARE(second.status, 0);
    QVERIFY(second.err.isEmpty());
    QCOMPARE(second.out, QByteArray());
    // The archive is compared byte for byte, so a run with nothing new may not reorder it or add
    // to it.
    QCOMPARE(readFile(archive), after);
}

// A run that finds nothing stays status 4 with an archive, and leaves it alone.
void TestShellOptions::archiveFoundNothing()
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("archive.txt");
    QVERIFY(writeFile(archive, "kept\n"));
    const Run r
        = run({"reelgather.tudou", "--archive", archive, m_faults.base() + "none/playlist/id/1/"}, m_config.path());
    QCOMPARE(r.status, 4);
    QCOMPARE(readFile(archive), QByteArray("kept\n"));
}

// With -o, the archive takes the values only when -o's file took the lines: a batch
// that broke off part-way keeps both files as they were; a good one updates both.
void TestShellOptions::archiveFollowsOutputFile()
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("archive.txt");
    const QString target = dir.filePath("new.txt");
    QVERIFY(writeFile(target, "old\n"));
    // The good address comes first, so lines and values have already been collected when the
    // second one breaks off. Writing the archive as the run goes along would show up here.
    QVERIFY(
        writeFile(dir.filePath("batch"), (tudouAddress() + "\n" + m_faults.base() + "cut/playlist/id/1/\n").toUtf8()));
    const QStringList options{"-o", target, "--archive", archive, "reelgather.tudou"};
    const Run broke = run(options + QStringList{"-a", dir.filePath("batch")}, m_config.path());
    QCOMPARE(broke.status, 2);
    QCOMPARE(readFile(target), QByteArray("old\n"));
    // The archive did not exist before the broken run, and that run must not create it, not even
    // empty. If the values were archived without the lines reaching the file, the next run would
    // skip those episodes for good.
    QVERIFY(!QFile::exists(archive));
    const Run good = run(options + QStringList{tudouAddress()}, m_config.path());
    QCOMPARE(good.status, 0);
    QCOMPARE(QString::fromUtf8(readFile(target)), tudouText());
    QVERIFY(!readFile(archive).isEmpty());
    // The list is sorted by name and would also show a temporary file. The extra parentheses keep
    // the commas inside the braces from splitting the macro's arguments.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"archive.txt", "batch", "new.txt"}));
}

// A failure line's object says why it is one and names the episode's page.
void TestShellOptions::jsonlFailureLines()
{
    const samplesites::SiteKey youku{samplesites::Program::Clipharvest, "youku"};
    const samplesites::ExpectedRun *gen = m_sample.sampleSet().run(youku, "生成");
    QVERIFY(gen && !gen->removedFetches.isEmpty());
    // The list step's output is fed to the keys step unchanged, as a pipe would do it.
    const Run list = run({"clipharvest.youku", m_sample.sampleSet().sample(youku)->sampleAddress}, m_config.path());
    QCOMPARE(list.status, 0);
    const Run r = run({"clipharvest.youku-keys", "--format", "jsonl"}, m_config.path(), list.out);
    QCOMPARE(r.status, 3);
    const QList<QByteArray> records = r.out.split('\n');
    QCOMPARE(records.size(), gen->box("Text24")->lines.size() + 1);
    QStringList pages;
    // The loop stops before the last element, which is the empty text after the final line end.
    for (int i = 0; i + 1 < records.size(); ++i) {
        const QJsonObject o = QJsonDocument::fromJson(records[i]).object();
        QCOMPARE(o.value("index").toInteger(), i + 1);
        QCOMPARE(o.value("line").toString(), gen->box("Text24")->lines.at(i));
        // A good record must carry no error member at all, so a reader can test for its presence.
        if (o.value("ok").toBool()) {
            QVERIFY(!o.contains("error"));
            continue;
        }
        QCOMPARE(o.value("error").toString(), QString("its page could not be analyzed; open it by hand"));
        // The page in the record has to be the address at the end of the failure line, so both
        // forms lead the user to the same place.
        QVERIFY2(o.value("line").toString().endsWith(o.value("page").toString()), records[i].constData());
        pages << o.value("page").toString();
    }
    // Equal counts and equal sets together mean that each removed episode is reported exactly
    // once.
    QCOMPARE(pages.size(), gen->removedFetches.size());
    QCOMPARE(QSet<QString>(pages.cbegin(), pages.cend()),
             QSet<QString>(gen->removedFetches.cbegin(), gen->removedFetches.cend()));
}

// The status of a batch is the worst of its addresses, and the numbers are not in order of
// gravity: 0 is best, then 4, then 2. In the last row a good address follows the two bad ones, so
// it also shows that a failure does not end the batch.
void TestShellOptions::batch_data()
{
    QTest::addColumn<QStringList>("addresses");  // "ok", "cut", "none"
    QTest::addColumn<int>("status");
    QTest::newRow("all collected") << QStringList{"ok", "ok"} << 0;
    QTest::newRow("found nothing is worse than collected") << QStringList{"ok", "none"} << 4;
    QTest::newRow("broke off is worse than found nothing") << QStringList{"none", "cut", "ok"} << 2;
}

// Builds a list file from the row's words, runs it with -a and then again from standard input, and
// expects the same result both times.
void TestShellOptions::batch()
{
    QFETCH(QStringList, addresses);
    QFETCH(int, status);
    const QString f = m_faults.base();
    QByteArray file = "# a series, and comments\n\n";
    QByteArray expected;
    for (const QString &a : addresses) {
        if (a == "ok") {
            // The spaces around the address and the CR LF after it must be stripped, or the
            // address would not match a served page.
            file += "  " + tudouAddress().toUtf8() + "  \r\n";
            expected += tudouText().toUtf8();
        } else {
            // The word in the row is also the path prefix, so "none" and "cut" lead to the faulty
            // feeds. Neither adds anything to the expected output.
            file += (f + a + "/playlist/id/1/").toUtf8() + "\n";
            // The lines gathered before a cut: none here.
        }
        // Each address is followed by one that is commented out. The check of the server's targets
        // further down shows whether it was asked for.
        file += "#" + f.toUtf8() + "commented/out\n";
    }
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("batch"), file));
    const Run r = run({"reelgather.tudou", "-a", dir.filePath("batch")}, m_config.path());
    QCOMPARE(r.status, status);
    QCOMPARE(r.out, expected);
    // Each address that failed said why, in its turn.
    QCOMPARE(QString::fromUtf8(r.err).count("reelgather.tudou: "), addresses.size() - addresses.count("ok"));
    // No commented address was asked for.
    for (const QByteArray &t : m_faults.targets())
        QVERIFY2(!t.startsWith("/commented"), t.constData());
    // "-" reads the list from standard input.
    const Run fromInput = run({"reelgather.tudou", "--batch-file", "-"}, m_config.path(), file);
    QCOMPARE(fromInput.status, status);
    QCOMPARE(fromInput.out, expected);
}

// A list with an address that cannot be fetched is refused whole, before any fetch.
void TestShellOptions::batchRefusesBadAddress()
{
    testsupport::LoopbackServer server;
    QTemporaryDir dir;
    QVERIFY(
        writeFile(dir.filePath("batch"), (server.base() + "playlist/id/1/\nwww.tudou.com/playlist/id/2/\n").toUtf8()));
    // The list is checked as a whole, so one bad line is treated like a wrong option and gives
    // status 1.
    const Run r = run({"reelgather.tudou", "-a", dir.filePath("batch")}, m_config.path());
    QCOMPARE(r.status, 1);
    QCOMPARE(QString::fromUtf8(r.err),
             QString("episodelines: -a %1: not an http or https address: www.tudou.com/playlist/id/2/\n")
                 .arg(dir.filePath("batch")));
    QVERIFY(server.targets().isEmpty());
    // A list of comments alone is no list.
    QVERIFY(writeFile(dir.filePath("empty"), "# nothing yet\n\n"));
    const Run empty = run({"reelgather.tudou", "-a", dir.filePath("empty")}, m_config.path());
    QCOMPARE(empty.status, 1);
    QCOMPARE(QString::fromUtf8(empty.err),
             QString("episodelines: -a %1 names no address\n").arg(dir.filePath("empty")));
    // This command takes lines from standard input and has no addresses to fetch, so -a is refused
    // instead of being ignored.
    const Run tool = run({"flvpicker.trim", "-a", dir.filePath("batch")}, m_config.path());
    QCOMPARE(tool.status, 1);
    QCOMPARE(tool.err, QByteArray("episodelines: flvpicker.trim reads standard input; -a gives addresses\n"));
}

void TestShellOptions::verbose()
{
    const samplesites::ExpectedRun *gather = m_sample.sampleSet().run(kTudou, "采集");
    const Run r = run({"reelgather.tudou", "-v", tudouAddress()}, m_config.path());
    QCOMPARE(r.status, 0);
    QCOMPARE(QString::fromUtf8(r.out), tudouText());
    const QStringList lines = QString::fromUtf8(r.err).split(u'\n', Qt::SkipEmptyParts);
    // A line looks like "episodelines: GET ADDRESS: status 200, 0.01 s". Where there was no
    // status, lower-case words such as "timed out" stand in its place.
    const QRegularExpression shape(
        QStringLiteral("^episodelines: GET (\\S+): (status \\d+|[a-z ]+), \\d+\\.\\d\\d s$"));
    QStringList asked;
    for (const QString &l : lines) {
        const QRegularExpressionMatch m = shape.match(l);
        // Every line on standard error must have this shape, so any other message would fail the
        // test as well.
        QVERIFY2(m.hasMatch(), qPrintable(l));
        asked << m.captured(1);
        const bool removed = gather->removedFetches.contains(m.captured(1));
        QCOMPARE(m.captured(2), removed ? QString("status 404") : QString("status 200"));
    }
    // The count rules out a fetch that is logged twice, and the sets compare the addresses without
    // depending on the order in which the answers came.
    QCOMPARE(asked.size(), gather->fetches.size());
    QCOMPARE(QSet<QString>(asked.cbegin(), asked.cend()),
             QSet<QString>(gather->fetches.cbegin(), gather->fetches.cend()));
    // Without -v, nothing.
    QVERIFY(run({"reelgather.tudou", tudouAddress()}, m_config.path()).err.isEmpty());
}

// The hanging column is the address that the error must name: the list page or feed derived from
// the address given, not that address itself.
void TestShellOptions::timeout_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("hanging");
    const QString f = m_faults.base();
    // flvpicker's window waits for a server for ever; its command line does not.
    QTest::newRow("flvpicker.56") << QStringList{"flvpicker.56", "--pages", "1", f + "hang/w29/album-aid-1.html"}
                                  << f + "hang/w29/album-p-1_aid-1.html";
    QTest::newRow("reelgather.tudou") << QStringList{"reelgather.tudou", f + "hang/playlist/id/1/"}
                                      << f + "hang/playlist/rss.do?lid=1";
}

void TestShellOptions::timeout()
{
    QFETCH(QStringList, args);
    QFETCH(QString, hanging);
    QElapsedTimer clock;
    clock.start();
    // With no retries a request gets a single attempt, so the time limit is not multiplied by
    // repeated tries.
    const Run r = run(QStringList{"--timeout", "1", "--retries", "0"} + args, m_config.path());
    QVERIFY(r.finished);
    // Two seconds at most per request; a wide margin for a loaded machine.
    QVERIFY2(clock.elapsed() < testsupport::scaledMs(30000), qPrintable(QString::number(clock.elapsed())));
    // Whether a time-out counts as broken off or as nothing found depends on the command, so
    // either status is accepted; the message must name the address in both cases.
    QVERIFY2(r.status == 2 || r.status == 4, r.err.constData());
    QVERIFY2(QString::fromUtf8(r.err).contains(hanging + ": timed out"), r.err.constData());
    // 0 lies outside the range and is refused before the run starts. It does not mean waiting
    // without a limit.
    const Run bad = run(QStringList{"--timeout", "0"} + args, m_config.path());
    QCOMPARE(bad.status, 1);
    QCOMPARE(bad.err, QByteArray("episodelines: --timeout wants a whole number from 1 to 3600, not \"0\"\n"));
}

// The word proxy in a row stands for the proxy server's address, because the two servers and their
// ports exist only once the test runs. Each row then names the one server that must see the
// request, and the agent it must see.
void TestShellOptions::agentAndProxy_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("environmentProxy");  // "proxy": the proxy server's address
    QTest::addColumn<QByteArray>("agent");             // "(none)": no User-Agent header
    QTest::addColumn<bool>("throughProxy");
    QTest::newRow("tabbed: no agent by default")
        << "reelgather.tudou" << QStringList{} << QByteArray() << QByteArray("(none)") << false;
    QTest::newRow("flvpicker: its own agent") << "flvpicker.tudou" << QStringList{} << QByteArray()
                                              << QByteArray("Mozilla/3.0 (compatible; Indy Library)") << false;
    QTest::newRow("--user-agent") << "reelgather.tudou" << QStringList{"--user-agent", "nightly/1.0"} << QByteArray()
                                  << QByteArray("nightly/1.0") << false;
    QTest::newRow("[network] useragent") << "flvpicker.tudou" << QStringList{"--set", "network/useragent=from the file"}
                                         << QByteArray() << QByteArray("from the file") << false;
    QTest::newRow("tabbed: the environment's proxy")
        << "reelgather.tudou" << QStringList{} << QByteArray("proxy") << QByteArray("(none)") << true;
    // The environment names a proxy here and the request must still go straight to the site,
    // unlike the same setting with reelgather.tudou in the row before.
    QTest::newRow("flvpicker: no proxy by default") << "flvpicker.tudou" << QStringList{} << QByteArray("proxy")
                                                    << QByteArray("Mozilla/3.0 (compatible; Indy Library)") << false;
    QTest::newRow("flvpicker: --proxy") << "flvpicker.tudou" << QStringList{"--proxy", "proxy"} << QByteArray()
                                        << QByteArray("Mozilla/3.0 (compatible; Indy Library)") << true;
    QTest::newRow("[network] proxy") << "reelgather.tudou" << QStringList{"--set", "network/proxy=proxy"}
                                     << QByteArray() << QByteArray("(none)") << true;
}

void TestShellOptions::agentAndProxy()
{
    QFETCH(QString, command);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, environmentProxy);
    QFETCH(QByteArray, agent);
    QFETCH(bool, throughProxy);
    testsupport::LoopbackServer site;
    testsupport::LoopbackServer proxy;
    site.serveBytes("/playlist/id/1/", "<html></html>");
    const QString proxyAddress = proxy.base();
    for (QString &o : options)
        o.replace(QStringLiteral("proxy="), QStringLiteral("proxy=") + proxyAddress);
    // Only an option that is exactly "proxy" is replaced here. The switch --proxy is a different
    // text and stays as it is.
    for (qsizetype i = 0; i < options.size(); ++i)
        if (options[i] == "proxy")
            options[i] = proxyAddress;
    const QString address = site.base() + "playlist/id/1/";
    // flvpicker reads the feed from its [sites] base.
    if (command.startsWith("flvpicker"))
        options << "--set"
                << "sites/tudou=" + site.base();
    site.serveBytes("/playlist/rss.do?lid=1", "<rss></rss>");
    // The run itself finds nothing: what counts is where its request went.
    const QByteArray script = "XDG_CONFIG_HOME=\"$1\" ; export XDG_CONFIG_HOME; shift; "
        + (environmentProxy.isEmpty() ? QByteArray("unset http_proxy HTTP_PROXY; ")
                                      : "export http_proxy=" + proxyAddress.toUtf8() + "; ")
        + "unset no_proxy NO_PROXY; exec \"$@\"";
    QProcess p;
    // After the script, "sh" fills $0 and the settings directory is $1. The shift drops it, so
    // "$@" is just the program, its command, options and address, passed on without another round
    // of quoting.
    p.start("/bin/sh",
            QStringList{"-c", QString::fromUtf8(script), "sh", m_config.path(), executable(), command} + options
                + QStringList{address});
    QVERIFY(p.waitForFinished(120000));
    const QList<testsupport::SeenRequest> atSite = site.requests();
    const QList<testsupport::SeenRequest> atProxy = proxy.requests();
    // At least one request has to reach the expected server. If none did, the program's own
    // messages are shown as the reason.
    QVERIFY2(!(throughProxy ? atProxy : atSite).isEmpty(), p.readAllStandardError().constData());
    // The other server must have seen nothing, so a run that tried the proxy and then went to the
    // site directly would fail.
    QVERIFY((throughProxy ? atSite : atProxy).isEmpty());
    const testsupport::SeenRequest seen = (throughProxy ? atProxy : atSite).first();
    // The fallback text tells a request without the header from one that sent an agent, which is
    // what the "(none)" rows check.
    QCOMPARE(seen.headers.value("user-agent", "(none)"), agent);
}

QTEST_GUILESS_MAIN(TestShellOptions)
#include "tst_shellopts.moc"
