// Each exit status of episodelines and each message it gives, from real runs.

#include "runner.h"

#include "clipharvest/youku.h"
#include "loopbackserver.h"
#include "samplesites/samplesites.h"
#include "samplesites/server.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace episodelinestest;
using namespace clipharvest;

// Runs the episodelines command with chosen arguments, settings and input, and checks its exit
// status, standard output and standard error together. Status 0 stands for a good run, 1 for a
// command line, settings file or address that was refused, 2 for a run that could not start, broke
// off or could not trim, and 3 for a run that ended with failure lines. initTestCase prepares one
// server with sample sites, one that fails on purpose and a settings folder, and the tests after
// it share them. The larger tables live in _data functions, whose rows Qt Test feeds one by one to
// the test of the same name.
class TestStatus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void badUsage_data();
    void badUsage();
    void unusableSettings_data();
    void unusableSettings();
    void couldNotStart_data();
    void couldNotStart();
    void brokeOff();
    void failureLines();
    void done();
    void trimThatFails();
    void listAndHelp();

private:
    // Answers with the sample sites. It has to be started before base() is used, since the
    // settings and the addresses in the rows are built from it.
    samplesites::SampleServer m_sample;
    // Gives the bad answers set up in initTestCase: connections that break, and one page that
    // arrives but lacks its video count.
    testsupport::LoopbackServer m_faults;
    // Handed to nearly every run as its settings folder, so that a run reads these settings and
    // not those of the person running the tests.
    QTemporaryDir m_config;
    QTemporaryDir m_scratch;
};

// Qt Test calls this before any other slot, _data functions included. If a check here fails, the
// other tests are not run.
void TestStatus::initTestCase()
{
    QString error;
    QVERIFY2(m_sample.start(0, &error), qPrintable(error));
    // An empty return means the settings were not written. The server is started first because its
    // base address goes into them.
    QVERIFY2(!samplesites::writeSettings(m_config.path(), m_sample.base(), &error).isEmpty(), qPrintable(error));
    // Both forms of the album address are cut: the command is given album-aid-1.html, while the
    // messages expected in couldNotStart name album-p-1_aid-1.html.
    m_faults.cut("/w29/album-aid-1.html");
    m_faults.cut("/w29/album-p-1_aid-1.html");
    m_faults.cut("/feed");
    m_faults.cut("/a/1.html");
    m_faults.cut("/show.asp");
    // This page is fetched without trouble but holds no total, so the run fails on what the page
    // says and not on the connection. It serves the row that starts from album-aid-2.html.
    m_faults.serveBytes("/w29/album-p-1_aid-2.html", "<html><h2>no count here</h2></html>");
}

// Each row pairs a command line with the complete message it must give. A message starting with
// "episodelines: " is the command's own; the others are a collector's words, and badUsage checks
// the two kinds differently.
void TestStatus::badUsage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");

    const QString b = m_sample.base();
    QTest::newRow("no name") << QStringList{}
                             << "episodelines: no collector named; --list names them, --help shows usage";
    // The name differs from a real one only in its number, so the lookup has to match the whole
    // name and not just the part before the dot.
    QTest::newRow("unknown name") << QStringList{"clipharvest.57", b}
                                  << "episodelines: unknown name \"clipharvest.57\"; --list names them";
    QTest::newRow("missing address") << QStringList{"clipharvest.56"}
                                     << "episodelines: clipharvest.56 needs an address";
    // The path is one a Youku address would have, which leaves the scheme as the reason for
    // refusal.
    QTest::newRow("ftp scheme")
        << QStringList{"reelgather.youku", "ftp://127.0.0.1/playlist_show/id_1.html"}
        << "episodelines: not an http or https address: ftp://127.0.0.1/playlist_show/id_1.html";
    QTest::newRow("no scheme") << QStringList{"flvpicker.tudou", "www.tudou.com/playlist/id/1/"}
                               << "episodelines: not an http or https address: www.tudou.com/playlist/id/1/";
    QTest::newRow("two addresses") << QStringList{
        "reelgather.tudou", b,
        b} << QString("episodelines: reelgather.tudou takes one address; unexpected \"%1\"").arg(b);
    QTest::newRow("address to a list tool")
        << QStringList{"flvpicker.trim", b}
        << QString("episodelines: flvpicker.trim takes its text on standard input; unexpected \"%1\"").arg(b);
    // --pages is an option that flvpicker.56 accepts, so this shows that options are checked
    // against the named command and not just against the full set.
    QTest::newRow("another command's option")
        << QStringList{"clipharvest.56", "--pages", "2", b} << "episodelines: clipharvest.56 takes no --pages";
    QTest::newRow("unknown box") << QStringList{"reelgather.tudou", "--box", "real", b}
                                 << "episodelines: reelgather.tudou has no box \"real\"; --list names its boxes";
    QTest::newRow("box of another command")
        << QStringList{"clipharvest.56", "--box", "ids", b}
        << "episodelines: clipharvest.56 has no box \"ids\"; --list names its boxes";
    QTest::newRow("join without segments")
        << QStringList{"clipharvest.join"} << "episodelines: clipharvest.join needs --segments N (2 to 6)";
    // The numeric rows sit just outside their ranges: 7 where 2 to 6 is allowed, 9 for 1 to 8, and
    // -1 for 0 to 5. A limit moved by one would let such a value through and fail the row.
    QTest::newRow("join of seven") << QStringList{"clipharvest.join", "--segments", "7"}
                                   << "episodelines: --segments wants a whole number from 2 to 6, not \"7\"";
    QTest::newRow("connections 9") << QStringList{"clipharvest.56", "--connections", "9", b}
                                   << "episodelines: --connections wants a whole number from 1 to 8, not \"9\"";
    QTest::newRow("retries -1") << QStringList{"clipharvest.56", "--retries=-1", b}
                                << "episodelines: --retries wants a whole number from 0 to 5, not \"-1\"";
    QTest::newRow("pause x") << QStringList{"clipharvest.56", "--pause", "x", b}
                             << "episodelines: --pause wants a whole number from 0 to 10000, not \"x\"";
    QTest::newRow("format xml") << QStringList{"clipharvest.56", "--format", "xml", b}
                                << "episodelines: --format is text or jsonl, not \"xml\"";
    // The value does contain slashes, but they come after the equals sign. The group has to be
    // found in the part before it, here "site56", which has none.
    QTest::newRow("set without a group") << QStringList{"clipharvest.56", "--set", "site56=http://x/", b}
                                         << "episodelines: --set wants group/key=value, not \"site56=http://x/\"";
    // The words after the prefix are those of Qt's own command line parser, so this row depends on
    // Qt's wording and on it not being translated.
    QTest::newRow("unknown option") << QStringList{"clipharvest.56", "--colour", b}
                                    << "episodelines: Unknown option 'colour'.";
    QTest::newRow("missing settings file") << QStringList{"clipharvest.56", "--config", "/nonexistent/clip.ini", b}
                                           << "episodelines: cannot read the settings file /nonexistent/clip.ini";
    // The temporary folder exists, so a check for existence alone would accept it. It must get the
    // same message as a missing file.
    QTest::newRow("settings file a folder")
        << QStringList{"clipharvest.56", "--config", QDir::tempPath(), b}
        << QString("episodelines: cannot read the settings file %1").arg(QDir::tempPath());

    // The collector's own words where the address lacks its marker.
    const QString site56 = samplesites::siteBase(b, {samplesites::Program::Clipharvest, "site56"});
    const QString youku = samplesites::siteBase(b, {samplesites::Program::Clipharvest, "youku"});
    // From here to the end of the table the address is a proper http one and passes the scheme
    // check, so the refusal comes from the collector. The address must stay the last argument,
    // because badUsage looks for it there.
    QTest::newRow("56 without album") << QStringList{"clipharvest.56", site56 + "w29/index.html"}
                                      << "专辑地址不对：地址里没有“album”和“-aid-”。";
    QTest::newRow("tudou without /id/") << QStringList{"clipharvest.tudou", b + "playlist/2236535/"}
                                        << "豆单地址中没有“/id/”，无法得到豆单编号。";
    QTest::newRow("sina without /a/") << QStringList{"clipharvest.sina", b + "b/1215459.html"}
                                      << "专辑地址中没有“/a/”，无法得到专辑编号。";
    QTest::newRow("youku without its prefix")
        << QStringList{"clipharvest.youku", youku + "show/id_903339.html"}
        << QString("地址中没有“%1playlist_show/id_”，无法得到专辑编号。").arg(youku);
    // The quick variant must refuse the same address in the same words as clipharvest.youku.
    QTest::newRow("youku quick without its prefix")
        << QStringList{"clipharvest.youku-quick", youku + "show/id_903339.html"}
        << QString("地址中没有“%1playlist_show/id_”，无法得到专辑编号。").arg(youku);
    const QString flvYouku = samplesites::siteBase(b, {samplesites::Program::Flvpicker, "youku"});
    // The address in this row is good and only the page count is wrong, yet the final line still
    // reads "cannot collect from" and the address.
    QTest::newRow("flvpicker page count not a number")
        << QStringList{"flvpicker.youku", "--pages", "two", flvYouku + "playlist_show/id_750026.html"}
        << "需要采集的页数必须是整数,请重新输入!";
}

// Standard output must be empty in every row, so a script that reads it never takes a refusal for
// data.
void TestStatus::badUsage()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Run r = run(args, m_config.path());
    QVERIFY(r.finished);
    QCOMPARE(r.status, 1);
    // The "no name" row has no arguments, so args.first() and args.last() would fail on it. It is
    // kept out of the other branch by its message, which starts with the command's prefix.
    if (message.startsWith("episodelines: "))
        QCOMPARE(QString::fromUtf8(r.err), message + u'\n');
    else  // the core's own words, then the line naming the command
        QCOMPARE(whyLine(r, args.first(), message + u'\n'), "cannot collect from " + args.last());
    QVERIFY(r.out.isEmpty());
}

// The rows cover both ways a settings file is found: false puts it in the run's own settings
// folder, true names it with --config.
void TestStatus::unusableSettings_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("viaConfig");
    QTest::addColumn<QString>("fault");
    QTest::newRow("own file unterminated group")
        << QByteArray("[sites]\nsite56=http://t.test/\n[about\n") << false << "not a valid settings file";
    // The length is passed explicitly because the data contains NUL bytes; without it the array
    // would end at the first one.
    QTest::newRow("--config binary garbage")
        << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe\x01", 18) << true << "not a valid settings file";
}

void TestStatus::unusableSettings()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, viaConfig);
    QFETCH(QString, fault);
    QTemporaryDir dir;
    // The name matters when viaConfig is false, since the command must then find the file by
    // itself in the folder it is given.
    const QString path = dir.filePath("clipharvest.ini");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(contents);
    // Closing writes out what is still buffered. The command reads the file through its own handle
    // and could otherwise see it empty.
    f.close();
    QStringList args{"clipharvest.56"};
    if (viaConfig)
        args << "--config" << path;
    args << samplesites::siteBase(m_sample.base(), {samplesites::Program::Clipharvest, "site56"})
            + "w29/album-aid-3319826.html";
    // With --config the run gets the good settings folder, so the complaint can only come from the
    // named file. Without it, the folder holding the bad file takes its place.
    const Run r = run(args, viaConfig ? m_config.path() : dir.path());
    QCOMPARE(r.status, 1);
    QCOMPARE(QString::fromUtf8(r.err),
             QString("episodelines: the settings file %1 is unusable: %2\n").arg(path, fault));
    QVERIFY(r.out.isEmpty());
}

// The row names are more than labels: couldNotStart looks for "cut" and "without its total" in
// them to decide what to check, so renaming a row can silently drop a check.
void TestStatus::couldNotStart_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    const QString f = m_faults.base();
    QTest::newRow("clipharvest.56 first page cut")
        << QStringList{"clipharvest.56", f + "w29/album-aid-1.html"}
        << QString("打不开专辑的第一页：%1w29/album-p-1_aid-1.html\n").arg(f);
    QTest::newRow("flvpicker.56 first list page cut")
        << QStringList{"flvpicker.56", "--pages", "1", f + "w29/album-aid-1.html"}
        << QString("无法获取页面: %1w29/album-p-1_aid-1.html\n").arg(f);
    // The expected message is empty because no words of the window come before the line naming the
    // command.
    QTest::newRow("reelgather.tudou feed cut") << QStringList{"reelgather.tudou", f + "feed/"} << QString();
    QTest::newRow("clipharvest.56 first page without its total")
        << QStringList{"clipharvest.56", f + "w29/album-aid-2.html"} << QString("专辑第一页上找不到视频总数。\n");
    QTest::newRow("clipharvest.sina album page cut")
        << QStringList{"clipharvest.sina", f + "a/1.html"} << QString("无法打开专辑页面：%1a/1.html\n").arg(f);
    // The list page address comes from the Youku base, here the fault server.
    QTest::newRow("clipharvest.youku first page without its count")
        << QStringList{"clipharvest.youku", "--set", "sites/youku=" + f, f + "playlist_show/id_77.html"}
        << QString("第1页中找不到视频数，无法得到页数：%1\n").arg(youku::listPageAddress(f, "77", 1));
    QTest::newRow("flvpicker.shuangtv first page cut")
        << QStringList{"flvpicker.shuangtv", f + "show.asp"} << QString("出错,请重新复制网址!\n");
}

void TestStatus::couldNotStart()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Run r = run(args, m_config.path());
    QVERIFY(r.finished);
    // The window's message, then the line naming the command, the address and, where a
    // fetch failed, which and why.
    const QString why = whyLine(r, args.first(), message);
    // The address has to be the last argument of each row, after any options, for this comparison
    // to hold.
    QVERIFY2(why.startsWith("could not start on " + args.last()), r.err.constData());
    if (QByteArray(QTest::currentDataTag()).contains("cut"))
        QVERIFY2(why.contains("; cannot fetch " + m_faults.base()) && why.endsWith(": the connection broke"),
                 r.err.constData());
    else if (QByteArray(QTest::currentDataTag()).contains("without its total"))
        QVERIFY2(!why.contains("cannot fetch"), r.err.constData());
    // Status 2 sets these runs apart from the refusals in badUsage: the address was accepted and
    // the work failed afterwards.
    QCOMPARE(r.status, 2);
    QVERIFY(r.out.isEmpty());
}

// A list page after the first that cannot be fetched: the lines so far are written
// and the run says it broke off.
void TestStatus::brokeOff()
{
    // A server of its own is needed because the site must work except for one page in the middle.
    // The sample set is built on its base so that the expected addresses lead to it.
    testsupport::LoopbackServer server;
    const samplesites::SiteKey key{samplesites::Program::Clipharvest, "site56"};
    const samplesites::SampleSet set = samplesites::buildSampleSet(server.base(), {}, {key});
    const samplesites::ExpectedRun *forward = set.run(key, "正序");
    QVERIFY(forward);
    QVERIFY(forward->fetches.size() >= 3);
    // Positions 0 and 1 are both the first page, so position 2 is the second one. The size check
    // above makes sure that it exists.
    const QString cutPage = forward->fetches.at(2);  // the first page is fetched twice
    for (const QString &address : forward->fetches) {
        const QByteArray target = set.routes.targetOf(address);
        if (address == cutPage)
            server.cut(target);
        else if (const samplesites::Page *page = set.routes.findAddress(address))
            server.serveBytes(target, page->body, page->contentType, page->status);
    }
    const Run r = run({"clipharvest.56", set.sample(key)->sampleAddress}, m_config.path());
    QCOMPARE(r.status, 2);
    // Both texts are split into lines and compared loosely: some lines must be there, fewer than
    // in a full run, and each one known. Their order and exact number are not checked.
    const QStringList all = forward->box("Text3")->text.split("\r\n", Qt::SkipEmptyParts);
    const QStringList got = QString::fromUtf8(r.out).split("\r\n", Qt::SkipEmptyParts);
    QVERIFY(!got.isEmpty());
    QVERIFY(got.size() < all.size());
    for (const QString &line : got)
        QVERIFY2(all.contains(line), qPrintable(line));
}

void TestStatus::failureLines()
{
    const samplesites::SiteKey key{samplesites::Program::Clipharvest, "youku"};
    const samplesites::ExpectedRun *gen = m_sample.sampleSet().run(key, "生成");
    QVERIFY(gen && !gen->removedFetches.isEmpty());
    // A real first run supplies the input: its standard output is passed unchanged as the standard
    // input of the second command, as in a shell pipe.
    const Run list = run({"clipharvest.youku", m_sample.sampleSet().sample(key)->sampleAddress}, m_config.path());
    QCOMPARE(list.status, 0);
    const Run r = run({"clipharvest.youku-keys"}, m_config.path(), list.out);
    // Failed pages do not stop this run. It goes through the whole list, writes the full expected
    // text and reports the failures by status 3 and a line on standard error.
    QCOMPARE(r.status, 3);
    // How many, and the first page that failed.
    const QString why = whyLine(r, "clipharvest.youku-keys");
    QVERIFY2(why.startsWith(QString("%1 failure line(s); ").arg(gen->removedFetches.size())), r.err.constData());
    QVERIFY2(why.contains(", the first " + gen->removedFetches.first() + ": status 404"), r.err.constData());
    QCOMPARE(QString::fromUtf8(r.out), gen->box("Text24")->text);
}

// A good run is silent on standard error, and its output matches the expected box text exactly,
// line ends included.
void TestStatus::done()
{
    const samplesites::SiteKey key{samplesites::Program::Reelgather, "tudou"};
    const Run r = run({"reelgather.tudou", m_sample.sampleSet().sample(key)->sampleAddress}, m_config.path());
    QCOMPARE(r.status, 0);
    QVERIFY(r.err.isEmpty());
    QCOMPARE(QString::fromUtf8(r.out), m_sample.sampleSet().run(key, "采集")->box("Text8")->text);
}

// The window leaves Text16 as it was when a line has no front marker; here the text
// comes back unchanged and the status says nothing was done.
void TestStatus::trimThatFails()
{
    // The first line has the marker and the second does not. One such line is enough to leave the
    // whole text alone, so even the first must come back untrimmed.
    const QByteArray input = "a【x】b\r\nno marker\r\n";
    const Run r = run({"clipharvest.trim-front", "--front-marker", "【"}, m_config.path(), input);
    QCOMPARE(r.status, 2);
    QCOMPARE(r.out, input);
    QCOMPARE(QString::fromUtf8(r.err),
             QString("clipharvest.trim-front: a line could not be trimmed; the text is unchanged\n"));
}

void TestStatus::listAndHelp()
{
    const Run list = run({"--list"}, m_config.path());
    QCOMPARE(list.status, 0);
    const QStringList lines = QString::fromUtf8(list.out).split(u'\n', Qt::SkipEmptyParts);
    // A lower bound, so that adding a command does not break the test while losing some does.
    QVERIFY(lines.size() >= 28);
    QVERIFY(
        lines.contains("clipharvest.56-keys\tclipharvest ５６专辑 生成\tstandard input\tkeys=Text4 handoff=Text12"));
    QVERIFY(lines.contains("reelgather.56\treelgather 56专辑 采集\taddress\tlines=Text5 real=Text6"));
    // Every role --list names is one --box takes.
    for (const QString &line : lines) {
        // The fields are name, title, kind of input and boxes. For reelgather.56 the last is
        // "lines=Text5 real=Text6", which gives the roles "lines" and "real" and so two runs.
        const QStringList fields = line.split(u'\t');
        QCOMPARE(fields.size(), 4);
        for (const QString &box : fields.at(3).split(u' ')) {
            const QString role = box.section(u'=', 0, 0);
            QStringList args{fields.at(0), "--box", role};
            if (fields.at(2) == "address")
                args << "ftp://x.test/";  // refused only after the box was accepted
            const Run r = run(args, m_config.path());
            // The refusals of a box, as in badUsage, contain the word "box", so its absence shows
            // that the role was accepted. The exit status is not checked here.
            QVERIFY2(!r.err.contains("box"), qPrintable(line + " " + QString::fromUtf8(r.err)));
            if (fields.at(2) == "address")
                QCOMPARE(QString::fromUtf8(r.err),
                         QString("episodelines: not an http or https address: ftp://x.test/\n"));
        }
    }
    const Run help = run({"--help"}, m_config.path());
    QCOMPARE(help.status, 0);
    QVERIFY(help.out.contains("Examples:"));
    QVERIFY(help.out.contains("4 found no"));
    const Run version = run({"--version"}, m_config.path());
    QCOMPARE(version.status, 0);
    QVERIFY2(QRegularExpression("^episodelines \\d+\\.\\d+\\.\\d+\n$").match(QString::fromUtf8(version.out)).hasMatch(),
             version.out.constData());
    QVERIFY2(help.out.startsWith("Usage: episodelines [options] name [address]\n"), help.out.left(80).constData());
    QVERIFY(help.out.contains("--connections <N>"));
}

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc file is
// included below it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestStatus)
#include "tst_status.moc"
