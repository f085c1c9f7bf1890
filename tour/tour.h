#pragma once
// The tour: every collector of the three programs, clicked as a user would click it,
// on the sample sites, with the lines it leaves compared with the lines the sample
// album should give. Each run starts from a window as it opens, so that one run's
// boxes never feed the next one except where a command is meant to follow another
// (the generators after their list command).

#include "samplesites.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tour {

struct Options {
    // Folder for the screenshots; empty: none are taken.
    QString screenshotDir;
    // Loopback port of the sample server; 0: a free one the system picks. A fixed port
    // keeps the addresses in the screenshots the same from one run to the next.
    int port = 0;
    // Save screenshots with a palette of at most 256 colours: a third of the size, for
    // pictures kept in the repository.
    bool palettePngs = false;
    // Programs to visit; empty: all three.
    QList<samplesites::Program> programs;
    // The album the sample server serves (and the expected lines are built from).
    samplesites::AlbumSpec album;
    // Print every box's lines, not only the verdicts.
    bool printLines = true;
    // Receives the tour's report, one line at a time. Empty: standard output.
    std::function<void(const QString &)> print;
    // Run every collector through episodelines too, after the windows.
    bool commandLine = true;
    // The episodelines executable; empty: the one beside the tour, else the one built
    // with it (findEpisodelines()).
    QString episodelines;
};

struct RunOutcome {
    QString id;            // "clipharvest/youku/生成" and the like
    QStringList problems;  // empty: the run gave its expected lines
    QString screenshot;    // file written after the run, or empty
    bool ok() const { return problems.isEmpty(); }
};

struct Result {
    QList<RunOutcome> runs;
    QList<RunOutcome> commands;  // the episodelines runs, when Options::commandLine
    QStringList screenshots;     // every file written, in order
    QString error;               // set when the tour could not start at all
    bool ok() const;
};

// Needs a QApplication. For its duration the process's XDG_CONFIG_HOME and
// XDG_DATA_HOME point at a private temporary folder holding the three settings files
// (the user's own settings are never read or written); both are restored afterwards.
Result runTour(const Options &options);

// Differences between a box as a command left it and the box as expected. Text boxes
// of the tabbed programs compare their exact text (CR LF included); flvpicker's boxes
// compare their lines.
QStringList compareText(const QString &box, const QString &want, const QString &got);
QStringList compareLines(const QString &box, const QStringList &want, const QStringList &got);

// File name (without folder) of the screenshot of one run: ASCII only.
QString screenshotName(const samplesites::ExpectedRun &run);

// One box of one expected run, as episodelines gives it.
struct CommandRun {
    samplesites::Program program = samplesites::Program::Flvpicker;
    QString id;          // the expected run's id and the box
    QStringList args;    // episodelines' arguments
    QStringList before;  // the command whose output is the standard input; empty: none
    QString box;         // the window's box the output stands for
    QString expected;    // its exact text (flvpicker: each line with CR LF after it)
    int status = 0;      // 3 where the run holds failure lines
    QString problem;     // set when no command writes this box
};
QList<CommandRun> commandRuns(const samplesites::SampleSet &set);
// The rule files of docs/sites on the same sample sites: each gives the box of the
// built-in collector it reproduces, or the resource station's expected lines.
QList<CommandRun> siteRuns(const samplesites::SampleSet &set);
// The executable given, or the one beside this program, or the one built with it.
QString findEpisodelines(const QString &given);
// Runs it (and the step before it) and compares output and exit status; shownCommand
// receives the command line as a shell would take it.
RunOutcome runCommand(const QString &episodelines, const CommandRun &run, QString *shownCommand);

}  // namespace tour
