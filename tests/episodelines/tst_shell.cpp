// episodelines in a shell: runs that found nothing, output that cannot be written,
// input that cannot be read, a reader that goes away, lines written as they become
// final, LF input, the reference's pipelines, SIGHUP, and page text shown on a terminal.

#include "runner.h"

#include "loopbackserver.h"
#include "timing.h"
#include "samplesites/samplesites.h"
#include "samplesites/server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace episodelinestest;
using samplesites::Program;
using samplesites::SiteKey;

namespace {

// A bash command line with $E the executable; XDG_CONFIG_HOME as given.
Run shell(const QString &script, const QString &configHome, const QByteArray &input = QByteArray())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    env.insert(QStringLiteral("E"), executable());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), script});
    Run r;
    // If bash does not start within ten seconds, the caller gets a default-constructed Run, with
    // nothing filled in.
    if (!p.waitForStarted(10000))
        return r;
    // The write channel is closed even when the input is empty. A command that reads standard
    // input would otherwise wait for more and never see the end of it.
    p.write(input);
    p.closeWriteChannel();
    // The wait is bounded, so a command that hangs gives finished == false instead of blocking the
    // whole test program.
    r.finished = p.waitForFinished(int(testsupport::scaledMs(120000)));
    // -1 means that the started process itself was ended by a signal. When bash outlives a command
    // that a signal ended, it reports 128 plus the signal number as an ordinary exit code, and
    // readerGoes() relies on that.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Wraps a string in single quotes for bash. A single quote cannot stand inside such quotes, so
// each one closes the quoted part, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
QString quoted(const QString &s)
{
    return u'\'' + QString(s).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

}  // namespace

// Qt Test calls initTestCase() before the tests, and calls each function ending in _data before
// the test it belongs to, which then runs once per row. The servers and settings made in
// initTestCase() are shared by the tests, so the data functions can already use their addresses.
// Tests that need hanging or altered pages start a server and a settings directory of their own.
class TestShell : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void foundNothing_data();
    void foundNothing();
    void renamedMarker_data();
    void renamedMarker();
    void refused();
    void leftOut();
    void outputFails_data();
    void outputFails();
    void inputFails_data();
    void inputFails();
    void readerGoes_data();
    void readerGoes();
    void lfInput_data();
    void lfInput();
    void trimsTakeOwnOutput_data();
    void trimsTakeOwnOutput();
    void referencePipelines();
    void crontabKeepsGoodFile();
    void hangUp();
    void terminalEscapes();

private:
    // Serves the sample album and holds the expected result of each run, which the tests compare
    // with real output.
    samplesites::SampleServer m_sample;
    // Answers chosen paths with errors, for runs that are meant to find nothing.
    testsupport::LoopbackServer m_faults;
    // Settings directory given to the runs as XDG_CONFIG_HOME. Its sites point at m_sample, so a
    // test against another server passes --set, a full address or another directory.
    QTemporaryDir m_config;
};

// The sample server must be started before the settings are written, because they contain its base
// address. An empty return from writeSettings() means failure, with the reason in error.
void TestShell::initTestCase()
{
    QString error;
    QVERIFY2(m_sample.start(0, &error), qPrintable(error));
    QVERIFY2(!samplesites::writeSettings(m_config.path(), m_sample.base(), &error).isEmpty(), qPrintable(error));
    // The paths are those the commands derive, not always those they are given:
    // playlist_show/id_1.html leads to id_1_orderby_9_page_1.html, and w48/album-aid-1.html to
    // album-p-1_aid-1.html.
    m_faults.serveStatus("/playlist_show/id_1_orderby_9_page_1.html", 404, "<html>not found</html>");
    m_faults.serveStatus("/w48/album-p-1_aid-1.html", 500, "<html>oops</html>");
    m_faults.serveStatus("/playlist/id/1/", 404, "<html>not found</html>");
    m_faults.serveStatus("/playlist/rss.do?lid=1", 500, "<html>oops</html>");
    m_faults.serveStatus("/playlist/rss/id/1", 404, "<html>not found</html>");
    m_faults.serveBytes("/maintenance/w29/album-p-1_aid-5.html", "<html><h2>(共3个)</h2>down for maintenance</html>");
}

// A list page or feed that answers an error: nothing collected is status 4, with the
// page and its status.
void TestShell::foundNothing_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("why");
    const QString f = m_faults.base();
    QTest::newRow("reelgather.youku 404")
        << QStringList{"reelgather.youku", f + "playlist_show/id_1.html"}
        << "found no episode; cannot fetch " + f + "playlist_show/id_1_orderby_9_page_1.html: status 404";
    QTest::newRow("reelgather.56 500") << QStringList{"reelgather.56", f + "w48/album-aid-1.html"}
                                       << "found no episode; cannot fetch " + f
            + "w48/album-p-1_aid-1.html: status 500";
    // The play list number moves from the path to the feed's query: playlist/id/1/ becomes
    // playlist/rss.do?lid=1. The message is about the feed, although the play list's own address
    // answers an error as well.
    QTest::newRow("reelgather.tudou 500")
        << QStringList{"reelgather.tudou", "--set", "sites/tudou=" + f, f + "playlist/id/1/"}
        << "found no episode; cannot fetch " + f + "playlist/rss.do?lid=1: status 500";
    QTest::newRow("clipharvest.tudou 500")
        << QStringList{"clipharvest.tudou", "--set", "sites/tudou=" + f, f + "playlist/id/1/"}
        << "found no episode; cannot fetch " + f + "playlist/rss.do?lid=1: status 500";
    // This command takes its episodes from a feed too, but under another path:
    // playlist_show/id_1.html leads to playlist/rss/id/1.
    QTest::newRow("clipharvest.youku-quick 404")
        << QStringList{"clipharvest.youku-quick", "--set", "sites/youku=" + f, f + "playlist_show/id_1.html"}
        << "found no episode; cannot fetch " + f + "playlist/rss/id/1: status 404";
}

void TestShell::foundNothing()
{
    QFETCH(QStringList, args);
    QFETCH(QString, why);
    const Run r = run(args, m_config.path());
    QVERIFY(r.finished);
    QCOMPARE(r.status, 4);
    QCOMPARE(r.out, QByteArray());
    // The core's own messages, if any, then the line that says why.
    const QString before = QString::fromUtf8(r.err.left(r.err.lastIndexOf('\n', r.err.size() - 2) + 1));
    // The search for a line end starts before the final one, so the text in front of the last line
    // is split off. For "a\nb\n" it finds index 1 and before is "a\n"; for a single line it finds
    // nothing, -1 + 1 is 0, and before is empty.
    QCOMPARE(whyLine(r, args.first(), before), why);
}

// A site that renamed a class: the line names the entry to change.
void TestShell::renamedMarker_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("program");
    QTest::addColumn<QString>("site");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QString>("entry");
    QTest::newRow("clipharvest.56") << "clipharvest.56" << int(Program::Clipharvest) << "site56"
                                    << QByteArray("<p class=\"videoTitle\">") << "markers.site56 entryStart";
    QTest::newRow("reelgather.youku") << "reelgather.youku" << int(Program::Reelgather) << "youku"
                                      << QByteArray("<h3><a rel=") << "markers.youku episodeLine";
}

// Starts a server for one site only, with the marker replaced in what it serves, and runs the
// command against it. The list page is still delivered, so the run fails at reading it and not at
// fetching it.
void TestShell::renamedMarker()
{
    QFETCH(QString, command);
    QFETCH(int, program);
    QFETCH(QString, site);
    QFETCH(QByteArray, from);
    QFETCH(QString, entry);
    const SiteKey key{Program(program), site};
    samplesites::SampleServer renamed(samplesites::AlbumSpec(), {key});
    // The replacement is set before the server starts, so no page goes out with the old marker.
    renamed.setRenames({{from, QByteArray("<p class=\"renamed\">")}});
    QString error;
    QVERIFY2(renamed.start(0, &error), qPrintable(error));
    // This server has its own port, so it needs its own settings; m_config points at the unaltered
    // pages.
    QTemporaryDir config;
    QVERIFY2(!samplesites::writeSettings(config.path(), renamed.base(), &error).isEmpty(), qPrintable(error));
    const QString address = renamed.sampleSet().sample(key)->sampleAddress;
    const Run r = run({command, address}, config.path());
    QCOMPARE(r.status, 4);
    QCOMPARE(r.out, QByteArray());
    // The whole of standard error is compared, so one line is all the run may write. It has to
    // quote the missing marker, its entry, the page number and the address that was given.
    QCOMPARE(QString::fromUtf8(r.err),
             QString("%1: no \"%2\" (%3) on page 1 of %4\n").arg(command, QString::fromUtf8(from), entry, address));
}

// A refused connection is status 2 with its address and reason, not two empty streams.
void TestShell::refused()
{
    // Port 1 (tcpmux) has no listener on a test machine.
    const QString dead = QStringLiteral("http://127.0.0.1:1/");
    const Run r = run({"reelgather.youku", dead + "playlist_show/id_1.html"}, m_config.path());
    // The same kind of list fetch answered with an HTTP error is status 4 in foundNothing(). Here
    // no server answered at all, and the run counts as one that could not start.
    QCOMPARE(r.status, 2);
    // Both addresses appear: first the one the user gave, then the list page derived from it,
    // whose fetch failed.
    QCOMPARE(whyLine(r, "reelgather.youku"),
             "could not start on " + dead + "playlist_show/id_1.html; cannot fetch " + dead
                 + "playlist_show/id_1_orderby_9_page_1.html: connection refused");
}

// The real-address box leaves out the removed episodes: status 3, and their pages.
void TestShell::leftOut()
{
    const SiteKey key{Program::Reelgather, "site56"};
    const samplesites::ExpectedRun *gather = m_sample.sampleSet().run(key, "采集");
    // Without a removed episode the run would have nothing to leave out and status 3 would not be
    // reached, so the sample is checked first.
    QVERIFY(gather && !gather->removedFetches.isEmpty());
    const Run r
        = run({"reelgather.56", "--box", "real", m_sample.sampleSet().sample(key)->sampleAddress}, m_config.path());
    QCOMPARE(r.status, 3);
    // Status 3 is a partial result: the addresses that were found are still written in full.
    QCOMPARE(QString::fromUtf8(r.out), gather->box("Text6")->text);
    // The count and the addresses come from the same list. They must appear in the order of
    // removedFetches, joined by single spaces.
    QCOMPARE(whyLine(r, "reelgather.56"),
             QString("%1 episode(s) left out, their pages gave no address: %2")
                 .arg(gather->removedFetches.size())
                 .arg(gather->removedFetches.join(u' ')));
}

// The rows fail in different ways. /dev/full refuses the write, ulimit makes a file fail once it
// has grown to the limit, and >&- starts the program with no standard output at all, which is
// reported in the program's own words instead of the system's.
void TestShell::outputFails_data()
{
    QTest::addColumn<QString>("redirect");
    QTest::addColumn<QString>("reason");
    QTest::newRow("/dev/full") << "> /dev/full"
                               << "No space left on device";
    QTest::newRow("file-size limit") << "> \"$OUT\""
                                     << "File too large";
    QTest::newRow("closed") << ">&-"
                            << "it is closed";
    QTest::newRow("-o past the file-size limit") << "-o \"$OUT\""
                                                 << "File too large";
}

// Output that cannot be written: status 2 and why, never 0 with the output cut.
void TestShell::outputFails()
{
    QFETCH(QString, redirect);
    QFETCH(QString, reason);
    const SiteKey key{Program::Clipharvest, "site56"};
    QTemporaryDir dir;
    const QString out = dir.filePath("out.txt");
    // The album's lines are well over one block of 512 bytes.
    const QString limit = redirect != "> /dev/full" && redirect != ">&-" ? "ulimit -f 1; " : "";
    // The -o row starts with a file in place, so the check at the end can tell an untouched file
    // from one that was emptied or half written.
    if (redirect.startsWith("-o")) {
        QFile old(out);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write("old\n"), qint64(4));
    }
    // The limit is set inside this bash, so it holds for the shell and its command but not for the
    // test program. Growing a file past it raises SIGXFSZ, which by default ends a process; the
    // expected message and status 2 therefore require that the program outlives the signal.
    const Run r = shell(QString("export OUT=%1; %2\"$E\" clipharvest.56 %3 %4")
                            .arg(quoted(out), limit, quoted(m_sample.sampleSet().sample(key)->sampleAddress), redirect),
                        m_config.path());
    const bool toFile = redirect.startsWith("-o");
    // The message begins with episodelines and not with the command's name. It names the file for
    // -o, and standard output for a redirection, since the program does not know where the shell
    // sent it.
    QCOMPARE(QString::fromUtf8(r.err),
             "episodelines: cannot write " + (toFile ? out : QString("standard output")) + ": " + reason + "\n");
    QCOMPARE(r.status, 2);
    // -o's file stays as it was, and nothing is left beside it.
    if (toFile) {
        QFile kept(out);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old\n"));
        // Hidden files are listed too, because a temporary file left behind could have a name that
        // starts with a dot.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.txt"});
    }
}

// Bash can open a directory for reading, so the first row fails only when the program reads from
// it. In the second row the program starts without a standard input.
void TestShell::inputFails_data()
{
    QTest::addColumn<QString>("redirect");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a directory") << "< /"
                                 << "Is a directory";
    QTest::newRow("closed") << "<&-"
                            << "it is closed";
}

void TestShell::inputFails()
{
    QFETCH(QString, redirect);
    QFETCH(QString, reason);
    const Run r = shell("\"$E\" clipharvest.56-keys " + redirect, m_config.path());
    QCOMPARE(QString::fromUtf8(r.err), "episodelines: cannot read standard input: " + reason + "\n");
    // Unreadable input is status 1, unlike output that cannot be written, which is status 2.
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QByteArray());
}

// The jsonl row expects the start of the first record, up to the opening quote of its line value.
// The test appends the line's text to this prefix and compares the beginning of the output.
void TestShell::readerGoes_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("first");  // before the first line of the box
    QTest::newRow("text") << QStringList{} << QByteArray();
    QTest::newRow("jsonl") << QStringList{"--format", "jsonl"} << QByteArray("{\"index\":1,\"line\":\"");
}

// The first episode line is written before its page is fetched; the page never comes.
// `| head -1` gets that line at once, and the run ends silently as SIGPIPE ends it,
// although the fetch it waits on would wait for ever.
void TestShell::readerGoes()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, first);
    testsupport::LoopbackServer server;
    const SiteKey key{Program::Reelgather, "youku"};
    // The sample set is built for this server's base address, but its pages are not served by
    // themselves. The loop below decides for each address whether it answers or hangs.
    const samplesites::SampleSet set = samplesites::buildSampleSet(server.base(), {}, {key});
    const samplesites::ExpectedRun *gather = set.run(key, "采集");
    QVERIFY(gather);
    int listPages = 0;
    for (const QString &address : gather->fetches) {
        const QByteArray target = set.routes.targetOf(address);
        // An address without playlist_show is an episode page and gets no answer. The list pages
        // must be served, or the run would have no first line to write.
        if (!address.contains("playlist_show")) {
            server.hang(target);
            continue;
        }
        const samplesites::Page *page = set.routes.findAddress(address);
        QVERIFY(page);
        server.serveBytes(target, page->body, page->contentType, page->status);
        ++listPages;
    }
    // If the address pattern no longer matched, every page would hang and the run would never
    // write a line; this stops the test early instead.
    QVERIFY(listPages > 0);
    QTemporaryDir config;
    QString error;
    QVERIFY2(!samplesites::writeSettings(config.path(), server.base(), &error).isEmpty(), qPrintable(error));
    QStringList quotedOptions;
    for (const QString &o : options)
        quotedOptions << quoted(o);
    // PIPESTATUS is overwritten by the next command, so it is read at once. It goes to standard
    // error because standard output carries the line that head passed on.
    const Run r = shell(QString("\"$E\" reelgather.youku %1 %2 | head -1; echo \"status ${PIPESTATUS[0]}\" >&2")
                            .arg(quotedOptions.join(u' '), quoted(set.sample(key)->sampleAddress)),
                        config.path());
    // While the page hangs there is no further line to write, so no write can raise SIGPIPE. The
    // run must notice by itself that the pipe's reader has gone, or this wait runs out.
    QVERIFY(r.finished);
    QVERIFY2(r.out.startsWith(first + gather->box("Text2")->lines.first().toUtf8()), r.out.constData());
    QCOMPARE(r.out.count('\n'), 1);
    // 141 is 128 + 13, the number of SIGPIPE. As the comparison is exact, the run may not add a
    // message of its own.
    QCOMPARE(r.err, QByteArray("status 141\n"));
    // One episode page asked for, the one that hangs; none after it.
    QCOMPARE(server.targets().size(), listPages + 1);
}

// Each input is written with CR LF, and the test derives the LF form from it. The rows cover
// joining and trimming, with spaces at line ends and markers inside the lines.
void TestShell::lfInput_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("crlf");
    QTest::newRow("clipharvest.join") << "clipharvest.join" << QStringList{"--segments", "2"}
                                      << QByteArray("1\r\n2\r\n3\r\n4\r\n");
    QTest::newRow("flvpicker.trim") << "flvpicker.trim" << QStringList{} << QByteArray(" a $1 \r\n b$2\r\n");
    QTest::newRow("clipharvest.trim-both")
        << "clipharvest.trim-both" << QStringList{"--front-marker", "|", "--removal", "x"}
        << QByteArray("|ax|b\r\n|cx|d\r\n");
}

// A file with LF line ends gives the lines of the same file with CR LF.
void TestShell::lfInput()
{
    QFETCH(QString, command);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, crlf);
    const Run withCrLf = run(QStringList{command} << options, m_config.path(), crlf);
    QCOMPARE(withCrLf.status, 0);
    // Two empty outputs would compare equal below and prove nothing.
    QVERIFY(!withCrLf.out.isEmpty());
    const Run withLf = run(QStringList{command} << options, m_config.path(), QByteArray(crlf).replace("\r\n", "\n"));
    QCOMPARE(withLf.status, 0);
    QCOMPARE(withLf.out, withCrLf.out);
}

// In a$1 the front marker $ leaves 1, and removing $ leaves a1. With both options the front step
// gives 1 and 2, and removing 1 then empties the first line, which stays in the output as an empty
// line.
void TestShell::trimsTakeOwnOutput_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("trim-front") << QStringList{"clipharvest.trim-front", "--front-marker", "$"}
                                << QByteArray("1\r\n2\r\n");
    QTest::newRow("trim-back") << QStringList{"clipharvest.trim-back", "--removal", "$"} << QByteArray("a1\r\nb2\r\n");
    QTest::newRow("trim-both") << QStringList{"clipharvest.trim-both", "--front-marker", "$", "--removal", "1"}
                               << QByteArray("\r\n2\r\n");
    QTest::newRow("trim-back, --lf") << QStringList{"clipharvest.trim-back", "--removal", "$", "--lf"}
                                     << QByteArray("a1\nb2\n");
}

// What episodelines writes ends in a line end; the trims take it as it is.
void TestShell::trimsTakeOwnOutput()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, expected);
    // Both forms of input must give the same bytes, so the line ends of the output depend on --lf
    // and not on the input. The line end that closes the input must not produce an extra empty
    // line.
    for (const QByteArray &input : {QByteArray("a$1\r\nb$2\r\n"), QByteArray("a$1\nb$2\n")}) {
        const Run r = run(options, m_config.path(), input);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, expected);
        QCOMPARE(r.err, QByteArray());
    }
}

// The pipelines of docs/episodelines.md's examples through a real shell give the
// boxes of the window for the same steps.
void TestShell::referencePipelines()
{
    const SiteKey key{Program::Clipharvest, "site56"};
    const QString url = quoted(m_sample.sampleSet().sample(key)->sampleAddress);
    const samplesites::ExpectedRun *forward = m_sample.sampleSet().run(key, "正序");
    const samplesites::ExpectedRun *keys = m_sample.sampleSet().run(key, "生成");
    QVERIFY(forward && keys);
    QTemporaryDir dir;
    const QString album = quoted(dir.filePath("album.txt"));

    // The redirection also prepares the input of the first pipeline below, so this run has to come
    // first.
    const Run toFile = shell(QString("\"$E\" clipharvest.56 %1 > %2").arg(url, album), m_config.path());
    QCOMPARE(toFile.status, 0);
    QFile file(dir.filePath("album.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), forward->box("Text3")->text);

    const QString text4 = keys->box("Text4")->text;
    // The keys step gets the same list three ways: from the saved file, through a pipe with CR LF,
    // and through a pipe with LF. The result must not depend on which one it was.
    for (const QString &pipeline : {QString("\"$E\" clipharvest.56-keys < %1").arg(album),
                                    QString("\"$E\" clipharvest.56 %1 | \"$E\" clipharvest.56-keys").arg(url),
                                    QString("\"$E\" clipharvest.56 --lf %1 | \"$E\" clipharvest.56-keys").arg(url)}) {
        // All the statuses are printed, not just the last: "3" for the single command and "0 3"
        // for a pipe. The list step must succeed even where the keys step is only partly
        // successful.
        const Run r = shell(pipeline + "; echo \"${PIPESTATUS[*]}\" >&2", m_config.path());
        QCOMPARE(QString::fromUtf8(r.out), text4);
        // The sample album has removed episodes: status 3, with its line.
        QVERIFY2(r.err.endsWith(pipeline.contains('|') ? "\n0 3\n" : "\n3\n"), r.err.constData());
    }

    // The reverse order, as the window's 反序 then 生成: the keys of the reversed list.
    const samplesites::ExpectedRun *reverse = m_sample.sampleSet().run(key, "反序");
    QVERIFY(reverse);
    const Run r
        = shell(QString("\"$E\" clipharvest.56 --reverse %1 | \"$E\" clipharvest.56-keys").arg(url), m_config.path());
    // Each key line depends on its episode and not on its place, so the expected text is the
    // forward result turned round. The final line end is added because join() puts separators only
    // between lines.
    QStringList lines = keys->box("Text4")->lines;
    std::reverse(lines.begin(), lines.end());
    QCOMPARE(QString::fromUtf8(r.out), lines.join("\r\n") + "\r\n");
}

// docs/episodelines.md's crontab line replaces the import file after a good run,
// and keeps it after a run that found nothing.
void TestShell::crontabKeepsGoodFile()
{
    QTemporaryDir dir;
    const QString txt = dir.filePath("tudou.txt");
    // The text "%1" is put in place of %1 itself, so that place stays open for the arguments each
    // run fills in later. The shell empties the .new file before the program starts, so the import
    // file is touched only by mv, and && allows that only after status 0.
    const QString line = QString("\"$E\" reelgather.tudou --quiet %1 > %2 && mv %2 %3")
                             .arg("%1", quoted(dir.filePath("tudou.new")), quoted(txt));
    const SiteKey key{Program::Reelgather, "tudou"};
    const Run good = shell(line.arg(quoted(m_sample.sampleSet().sample(key)->sampleAddress)), m_config.path());
    QCOMPARE(good.status, 0);
    QCOMPARE(good.err, QByteArray());
    QFile f(txt);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray kept = f.readAll();
    // The same QFile is opened again after the second run, and it must be closed for that to work.
    f.close();
    QCOMPARE(QString::fromUtf8(kept), m_sample.sampleSet().run(key, "采集")->box("Text8")->text);

    const QString bad = m_faults.base() + "playlist/id/1/";
    // The quoted base directly follows the equals sign, so the shell sees one word. The play
    // list's address comes after it as a separate argument.
    const Run nothing
        = shell(line.arg("--set sites/tudou=" + quoted(m_faults.base()) + ' ' + quoted(bad)), m_config.path());
    // When the command before && fails, the line as a whole ends with that command's status.
    QCOMPARE(nothing.status, 4);
    // --quiet does not silence the reason for a failure, so cron still has something to report.
    QVERIFY2(nothing.err.startsWith("reelgather.tudou: found no episode; cannot fetch "), nothing.err.constData());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), kept);
}

// SIGHUP, as from a closed terminal: the lines so far, status 129.
void TestShell::hangUp()
{
    testsupport::LoopbackServer server;
    const SiteKey key{Program::Reelgather, "youku"};
    const samplesites::SampleSet set = samplesites::buildSampleSet(server.base(), {}, {key});
    const samplesites::ExpectedRun *gather = set.run(key, "采集");
    QVERIFY(gather);
    // The first episode page in fetch order. Seeing it requested is the sign that the run has got
    // as far as waiting for an episode.
    QByteArray hung;
    for (const QString &address : gather->fetches) {
        const QByteArray target = set.routes.targetOf(address);
        if (!address.contains("playlist_show")) {
            if (hung.isEmpty())
                hung = target;
            server.hang(target);
        } else if (const samplesites::Page *page = set.routes.findAddress(address)) {
            server.serveBytes(target, page->body, page->contentType, page->status);
        }
    }
    QTemporaryDir config;
    QString error;
    QVERIFY2(!samplesites::writeSettings(config.path(), server.base(), &error).isEmpty(), qPrintable(error));
    // The program is started directly and not through shell(), so that processId() is its own
    // process and the signal does not go to a bash in between.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config.path());
    p.setProcessEnvironment(env);
    p.start(executable(), {"reelgather.youku", set.sample(key)->sampleAddress});
    QVERIFY(p.waitForStarted());
    // A signal sent too early could arrive before any line was written. The first line is written
    // before its page is fetched, so this request shows that the line is already out.
    QTRY_VERIFY_WITH_TIMEOUT(server.targets().contains(hung), int(testsupport::scaledMs(30000)));
    ::kill(pid_t(p.processId()), SIGHUP);
    QVERIFY(p.waitForFinished(int(testsupport::scaledMs(30000))));
    // The program has to catch the signal and exit by itself with 129, which is 128 + 1. Had the
    // signal ended it, QProcess would report a crash exit.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 129);
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), gather->box("Text2")->lines.first() + "\r\n");
}

// On a terminal a page's control characters are shown escaped; to a file they stay.
void TestShell::terminalEscapes()
{
    // The bytes from ESC to BEL are the sequence that sets a terminal's window title, so a page
    // that contained them could act on the reader's terminal. The tab is there to show what is not
    // escaped.
    const QByteArray input = "a\x1b]2;owned\x07$1\tx\r\n";
    const QByteArray exact = "a\x1b]2;owned\x07$1\tx\r\n";
    const Run toPipe = run({"flvpicker.trim"}, m_config.path(), input);
    QCOMPARE(toPipe.out, exact);

    QTemporaryDir dir;
    const QByteArray in = QFile::encodeName(dir.filePath("in.txt"));
    {
        // The block closes the file, which writes out its buffer, before the child opens it by
        // name.
        QFile f(QString::fromLocal8Bit(in));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(input), qint64(input.size()));
    }
    // The paths are turned into plain bytes before the fork, so the child needs no Qt calls
    // between fork and exec.
    const QByteArray exe = QFile::encodeName(executable());
    const QByteArray home = QFile::encodeName(m_config.path());
    int master = -1;
    // The child gets a new terminal as standard input, output and error, and the test reads what
    // appears there through master.
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    QVERIFY(pid >= 0);
    if (pid == 0) {
        // Only the output should be a terminal. Input from a file reaches the program byte for
        // byte, without the terminal's own handling of control characters.
        const int infd = ::open(in.constData(), O_RDONLY);
        if (infd < 0 || dup2(infd, STDIN_FILENO) < 0)
            _exit(122);
        setenv("XDG_CONFIG_HOME", home.constData(), 1);
        execl(exe.constData(), exe.constData(), "flvpicker.trim", "--quiet", static_cast<char *>(nullptr));
        // Reached only if execl() fails. _exit() keeps the child from running the test program's
        // exit handlers, and 121 and 122 tell a failed start from failed input.
        _exit(121);
    }
    QByteArray shown;
    char buffer[4096];
    // The terminal is read to its end before waitpid(). A child blocked on a full terminal buffer
    // would never exit, and both sides would wait for each other.
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;  // EIO once the child has closed the terminal
        shown.append(buffer, n);
    }
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QCOMPARE(::close(master), 0);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QVERIFY2(!shown.contains('\x1b') && !shown.contains('\x07'), shown.toHex().constData());
    // Each control byte is shown as a backslash, x and two hex digits, while the tab and the
    // carriage return pass unchanged. The comparison stops at \r because the terminal may itself
    // turn \n into \r\n.
    QVERIFY2(shown.startsWith("a\\x1b]2;owned\\x07$1\tx\r"), shown.constData());
}

// The guiless form needs no display. The moc file is included below because a class with Q_OBJECT
// is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestShell)
#include "tst_shell.moc"
