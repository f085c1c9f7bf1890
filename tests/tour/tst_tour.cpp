// The tour's own checks: its comparison catches what a collector got wrong, it keeps
// to its private settings whatever the user's hold, it writes one screenshot a window,
// and it reports a sample server that cannot start instead of passing.
#include "tour.h"

#include "flvpicker/sites.h"

#include "server.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace samplesites;

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the
// table for the slot of the same name, which then runs once for each row.
class TestTour : public QObject {
    Q_OBJECT

private slots:
    void compareText_data();
    void compareText();
    void compareLines_data();
    void compareLines();
    void keepsToItsOwnSettings();
    void oneScreenshotPerWindow();
    void serverThatCannotStartFails();
    void commandLineLeg();
    void commandLineLegCatches_data();
    void commandLineLegCatches();
};

void TestTour::compareText_data()
{
    QTest::addColumn<QString>("want");
    QTest::addColumn<QString>("got");
    QTest::addColumn<QString>("problem");  // empty: none; else a piece of the first problem

    QTest::newRow("same") << "a$1\r\nb$2\r\n"
                          << "a$1\r\nb$2\r\n"
                          << "";
    QTest::newRow("empty box") << ""
                               << ""
                               << "";
    // A text ending in CR LF counts as having an empty last line: this one has three lines, and
    // the second is the one reported.
    QTest::newRow("one line differs") << "a$1\r\nb$2\r\n"
                                      << "a$1\r\nb$3\r\n"
                                      << "Text3 line 2: \"b$3\", expected \"b$2\"";
    // One line break makes two lines, the empty last one included.
    QTest::newRow("line missing") << "a$1\r\nb$2\r\n"
                                  << "a$1\r\n"
                                  << "Text3: 2 lines, expected 3";
    QTest::newRow("LF for CR LF") << "a$1\r\nb$2\r\n"
                                  << "a$1\nb$2\n"
                                  << "Text3 line 1";
    // The wanted second line keeps its lone CR, and the message has to spell it out as \r, or the
    // two quoted lines would look the same.
    QTest::newRow("lone CR at the end") << "a$1\r\nb$2\r"
                                        << "a$1\r\nb$2\r\n"
                                        << "Text3 line 2: \"b$2\", expected \"b$2\\r\"";
    QTest::newRow("nothing collected") << "a$1\r\n"
                                       << ""
                                       << "Text3 line 1: \"\", expected \"a$1\"";
}

void TestTour::compareText()
{
    QFETCH(QString, want);
    QFETCH(QString, got);
    QFETCH(QString, problem);
    const QStringList problems = tour::compareText(QStringLiteral("Text3"), want, got);
    if (problem.isEmpty()) {
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    } else {
        // Checked apart from the text: with no problems at all, the message of the next check
        // would be blank.
        QVERIFY(!problems.isEmpty());
        QVERIFY2(problems.join(u'\n').contains(problem), qPrintable(problems.join(u'\n')));
    }
}

void TestTour::compareLines_data()
{
    QTest::addColumn<QStringList>("want");
    QTest::addColumn<QStringList>("got");
    QTest::addColumn<int>("problems");

    QTest::newRow("same") << QStringList{"a", "b"} << QStringList{"a", "b"} << 0;
    // Both lines differ, yet one problem is expected: differing lines are reported once, not line
    // by line.
    QTest::newRow("order") << QStringList{"a", "b"} << QStringList{"b", "a"} << 1;
    QTest::newRow("extra line") << QStringList{"a"} << QStringList{"a", "b"} << 1;
    // Two kinds of problem add up here: "x" is not "a", and there is 1 line instead of 3.
    QTest::newRow("differs and short") << QStringList{"a", "b", "c"} << QStringList{"x"} << 2;
}

void TestTour::compareLines()
{
    QFETCH(QStringList, want);
    QFETCH(QStringList, got);
    QFETCH(int, problems);
    QCOMPARE(tour::compareLines(QStringLiteral("Memo2"), want, got).size(), problems);
}

void TestTour::keepsToItsOwnSettings()
{
    // The user's settings point flvpicker at a port where nothing answers; the tour
    // passes only if it never reads them, and it leaves them as they were.
    QTemporaryDir user;
    QVERIFY(user.isValid());
    const QString userIni = user.filePath(QStringLiteral("flvpicker.ini"));
    {
        // The settings object writes its file at the latest when it is destroyed, so this block
        // has to end before the file is read back.
        QSettings ini(userIni, QSettings::IniFormat);
        for (const char *key : {"sites/sixroom", "sites/shuangtv", "sites/tudou", "sites/site56"})
            ini.setValue(QLatin1String(key), QStringLiteral("http://127.0.0.1:1/"));
    }
    QFile before(userIni);
    QVERIFY(before.open(QIODevice::ReadOnly));
    // Kept as raw bytes, so that even a rewrite with the same values in another layout would show.
    const QByteArray userBytes = before.readAll();
    before.close();
    // Makes the prepared folder the user's configuration folder for this process, which is where
    // the tour would find the wrong addresses if it looked.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(user.path()));

    tour::Options options;
    options.programs = {Program::Flvpicker, Program::Clipharvest};
    options.printLines = false;
    QStringList report;
    // The lines are collected so that a failing check can show the whole report. The list is
    // captured by reference and has to outlive the run.
    options.print = [&report](const QString &line) { report << line; };
    const tour::Result result = tour::runTour(options);
    QVERIFY2(result.ok(), qPrintable(report.join(u'\n')));
    // One run for each flvpicker site, and clipharvest's 13.
    QCOMPARE(result.runs.size(), qsizetype(flvpicker::sites().size()) + 13);
    // No screenshot folder was given, so there must be no screenshots.
    QVERIFY(result.screenshots.isEmpty());

    // The variable belongs to the whole process; if the tour points it elsewhere for its own
    // settings, it has to put it back.
    QCOMPARE(qgetenv("XDG_CONFIG_HOME"), QFile::encodeName(user.path()));
    QFile after(userIni);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), userBytes);
    // Nothing else landed in the user's folder (clipharvest's scratch file included).
    QCOMPARE(QDir(user.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"flvpicker.ini"});
}

void TestTour::oneScreenshotPerWindow()
{
    QTemporaryDir shots;
    QVERIFY(shots.isValid());
    tour::Options options;
    options.programs = {Program::Reelgather};
    // This folder does not exist yet; only its parent does.
    options.screenshotDir = shots.filePath(QStringLiteral("png"));
    options.printLines = false;
    QStringList report;
    options.print = [&report](const QString &line) { report << line; };
    const tour::Result result = tour::runTour(options);
    QVERIFY2(result.ok(), qPrintable(report.join(u'\n')));
    // One run for each of the three sites youku, site56 and tudou.
    QCOMPARE(result.runs.size(), 3);
    // The screenshots are the windows' alone.
    QCOMPARE(result.commands.size(), 5);

    QStringList names;
    for (const QString &path : result.screenshots)
        names << QFileInfo(path).fileName();
    // Four pictures for three runs, as the about box has one of its own. The list is compared in
    // order.
    QCOMPARE(
        names,
        (QStringList{"reelgather-about.png", "reelgather-youku.png", "reelgather-site56.png", "reelgather-tudou.png"}));
    for (const QString &path : result.screenshots) {
        const QImage image(path);
        // An image that is missing or cannot be decoded loads as a null one.
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), QSize(714, 583));  // the window's client area
    }
    // The reverse check: the picture a run names for itself must be among those the tour lists.
    for (const tour::RunOutcome &r : result.runs)
        QVERIFY(result.screenshots.contains(r.screenshot));
}

void TestTour::serverThatCannotStartFails()
{
    // Holds its port for the whole test, so the tour, told to use the same one, cannot bind it.
    SampleServer holder;
    QVERIFY(holder.start());
    tour::Options options;
    options.port = holder.port();
    QStringList report;
    options.print = [&report](const QString &line) { report << line; };
    const tour::Result result = tour::runTour(options);
    QVERIFY(!result.ok());
    // The failure has to come before the first window is run.
    QVERIFY(result.runs.isEmpty());
    // The message names the port, so that a reader knows which one is taken; the next check wants
    // the same message in the report too.
    QVERIFY2(result.error.contains(QString::number(holder.port())), qPrintable(result.error));
    QVERIFY(report.join(u'\n').contains(result.error));
}

// After the windows, every box of every run once more from episodelines, in the
// report and in the verdict.
void TestTour::commandLineLeg()
{
    tour::Options options;
    options.programs = {Program::Reelgather};
    options.printLines = false;
    QStringList report;
    options.print = [&report](const QString &line) { report << line; };
    const tour::Result result = tour::runTour(options);
    QVERIFY2(result.ok(), qPrintable(report.join(u'\n')));
    QStringList ids;
    for (const tour::RunOutcome &r : result.commands)
        ids << r.id;
    // Sites come in the order of the windows, and the boxes of one run stay together.
    QCOMPARE(ids,
             (QStringList{"episodelines reelgather/youku/采集 Text2", "episodelines reelgather/youku/采集 Text3",
                          "episodelines reelgather/site56/采集 Text5", "episodelines reelgather/site56/采集 Text6",
                          "episodelines reelgather/tudou/采集 Text8"}));
    // On a string list, contains() compares whole entries, so the leading spaces count as well.
    QVERIFY(report.contains("   ok: episodelines reelgather/tudou/采集 Text8"));
    QVERIFY(report.contains("tour: 5 of 5 episodelines runs gave their expected lines"));

    options.commandLine = false;
    // Emptied because the first run's lines name episodelines and would fail the last check below.
    report.clear();
    const tour::Result windowsOnly = tour::runTour(options);
    QVERIFY(windowsOnly.ok());
    QVERIFY(windowsOnly.commands.isEmpty());
    // Joined into one string, so a mention anywhere inside a line is found.
    QVERIFY(!report.join(u'\n').contains("episodelines"));
}

void TestTour::commandLineLegCatches_data()
{
    QTest::addColumn<QByteArray>("script");  // stands in for episodelines; $REAL is the real one
    QTest::addColumn<QString>("problem");
    // The status is right and the output empty, so the comparison of lines alone has to catch it.
    QTest::newRow("nothing written") << QByteArray("exit 0") << "Text8 line 1: \"\", expected";
    // The real program still writes the right lines; the status is the one thing wrong.
    QTest::newRow("wrong status") << QByteArray("\"$REAL\" \"$@\"; exit 2") << "exit status 2, expected 0";
    // The script ends with the status of echo, which is 0, leaving the message on standard error
    // as the only fault.
    QTest::newRow("a message") << QByteArray("\"$REAL\" \"$@\"; echo odd >&2") << "standard error: odd";
    QTest::newRow("LF line ends") << QByteArray("\"$REAL\" --lf \"$@\"") << "Text8 line 1";
    // An empty script means that no file is made, so the path leads nowhere.
    QTest::newRow("missing") << QByteArray() << "did not start";
}

// A wrong command-line run fails the tour, with the reason in its report.
void TestTour::commandLineLegCatches()
{
#ifndef Q_OS_UNIX
    // QSKIP leaves the function, so nothing below runs on such a system.
    QSKIP("the stand-in is a shell script");
#endif
    QFETCH(QByteArray, script);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath("episodelines");
    if (!script.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // An empty argument asks for the real program's usual place. The single quotes keep a path
        // with spaces in one piece.
        f.write("#!/bin/sh\nREAL='" + QFile::encodeName(tour::findEpisodelines(QString())) + "'\n" + script + "\n");
        // Closing writes out what is still buffered; the script must be complete, and no longer
        // open for writing, before it is run.
        f.close();
        // A newly written file is not executable, and without this every row would fail as "did
        // not start".
        QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner));
    }
    tour::Options options;
    options.programs = {Program::Reelgather};
    options.printLines = false;
    options.episodelines = path;
    QStringList report;
    options.print = [&report](const QString &line) { report << line; };
    const tour::Result result = tour::runTour(options);
    QVERIFY(!result.ok());
    // The windows must still pass, which pins the failed verdict on the command-line runs.
    for (const tour::RunOutcome &r : result.runs)
        QVERIFY(r.ok());
    // A failed command does not stop the ones after it: all five are reported.
    QCOMPARE(result.commands.size(), 5);
    // The last run is the Text8 one, which the messages in the table name.
    const tour::RunOutcome &tudou = result.commands.last();
    QVERIFY(!tudou.ok());
    QVERIFY2(tudou.problems.join(u'\n').contains(problem), qPrintable(tudou.problems.join(u'\n')));
    QVERIFY(report.contains("  FAILED episodelines reelgather/tudou/采集 Text8"));
}

// Supplies main() with a QApplication, which the tour's windows need.
QTEST_MAIN(TestTour)
#include "tst_tour.moc"
