// The tour's command-line leg: every collector again through episodelines, whose
// output must be the text the window command leaves in its box.
#include "tour.h"

#include "clipharvest/sites.h"
#include "episodelines/command.h"
#include "flvpicker/sites.h"
#include "reelgather/sites.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <optional>

namespace tour {

using samplesites::ExpectedBox;
using samplesites::ExpectedRun;
using samplesites::Program;
using samplesites::SampleSet;
using samplesites::SiteSample;

namespace {

// A run of episodelines normally ends in well under a second on the loopback server.
constexpr int kCommandGuardMs = 60'000;

// Builds the part of a command's name that follows the program and the dot. reelgather and
// flvpicker translate the sample site through their own tables; a site that no row names falls
// through to the rules at the end, as clipharvest's sites do.
QString commandSite(Program program, const QString &site)
{
    if (program == Program::Reelgather) {
        for (const reelgather::Site &row : reelgather::sites())
            if (site == QLatin1String(row.sampleSite))
                return QLatin1String(row.commandName);
    }
    if (program == Program::Flvpicker)
        if (const flvpicker::Site *row = flvpicker::siteBySample(site))
            return QLatin1String(row->commandName);
    if (site == QStringLiteral("site56"))
        return QStringLiteral("56");
    return site;
}

// The clipharvest collector a run clicks: the row of its sample site whose buttons
// include the run's command.
const clipharvest::Site *clipharvestRow(const ExpectedRun &run)
{
    // Whole captions are compared after splitting at the slash, so a row captioned A/B serves both
    // buttons but never a part of a caption. The first matching row wins.
    for (const clipharvest::Site &row : clipharvest::sites())
        if (run.key.site == QLatin1String(row.sample) && row.buttonCaptions().split(u'/').contains(run.command))
            return &row;
    // The caller then keeps the plain program.site name and finds the box roles through the
    // program-wide lookup.
    return nullptr;
}

QString clipharvestCommand(const clipharvest::Site &row)
{
    return QStringLiteral("clipharvest.") + QLatin1String(row.command);
}

// The --box role that writes a window box (empty: the command's first box, written
// without --box); nullopt for a box no command writes.
std::optional<QString> roleOf(const clipharvest::Site &row, const QString &box)
{
    // The index decides the answer: box 0 gives an empty string, later boxes their role. An empty
    // string and nullopt therefore mean different things, and the caller must test for nullopt
    // first.
    for (qsizetype i = 0; i < qsizetype(row.boxes.size()); ++i)
        if (box == QLatin1String(row.boxes[size_t(i)].control))
            return i == 0 ? QString() : QString::fromLatin1(row.boxes[size_t(i)].role);
    return std::nullopt;
}

// Serves the runs without a clipharvest row, by asking episodelines' own box table.
std::optional<QString> roleOf(Program program, const QString &box)
{
    return episodelines::roleOfBox(samplesites::programName(program), box);
}

// True when one of the marks stands anywhere in any box of the run, even inside a longer line. A
// box may carry its content as text or as a list of lines, so both are searched.
bool holdsFailureLine(const ExpectedRun &run)
{
    const QStringList marks
        = {QString::fromUtf16(samplesites::failure::kDeletedOrError),
           QString::fromUtf16(samplesites::failure::kDeleted), QString::fromUtf16(samplesites::failure::kOpenByHand)};
    for (const ExpectedBox &b : run.boxes)
        for (const QString &mark : marks)
            if (b.text.contains(mark) || b.lines.join(u'\n').contains(mark))
                return true;
    return false;
}

// For display only: the process receives its arguments as a list. The arguments "a b" and "" are
// shown as 'a b' and '', so that an empty one stays visible.
QString quoted(const QStringList &args)
{
    QStringList out;
    for (const QString &a : args)
        out << (a.contains(u' ') || a.isEmpty() ? u'\'' + a + u'\'' : a);
    return out.join(u' ');
}

}  // namespace

// Makes one command for each result box of a run, because a command's standard output is compared
// with a single box. A run with three result boxes is thus executed three times, with different
// box switches.
QList<CommandRun> commandRuns(const SampleSet &set)
{
    QList<CommandRun> all;
    for (const ExpectedRun &run : set.runs) {
        // The sample supplies the address every command needs, so a run without one is skipped.
        const SiteSample *sample = set.sample(run.key);
        if (!sample || run.key.site == QStringLiteral("home"))
            continue;
        const QString program = samplesites::programName(run.key.program);
        const QString base = program + u'.' + commandSite(run.key.program, run.key.site);
        QString name = base;
        QStringList extra;
        QStringList before;
        const clipharvest::Site *row = nullptr;
        if (run.key.program == Program::Flvpicker) {
            if (!run.pageCount.isEmpty())
                extra << QStringLiteral("--pages") << run.pageCount;
        } else if (run.key.program == Program::Clipharvest) {
            // The row is chosen by site and button together, and its command replaces the name
            // built from the site alone.
            row = clipharvestRow(run);
            if (row) {
                name = clipharvestCommand(*row);
                // A 生成-style step reads the lines of the step it follows on standard input.
                if (row->isGenerator())
                    before << clipharvestCommand(clipharvest::site(row->follows)) << sample->sampleAddress;
            }
        }
        // The reverse order can come from a chosen option or from the button itself; both end in
        // the same switch.
        if (run.option == QStringLiteral("反序") || run.option == QStringLiteral("反")
            || run.command == QStringLiteral("反序"))
            extra << QStringLiteral("--reverse");
        for (const ExpectedBox &box : run.boxes) {
            if (box.name == QStringLiteral("Edit1"))
                continue;  // flvpicker's address box: not a result
            CommandRun c;
            c.program = run.key.program;
            c.id = run.id() + u' ' + box.name;
            c.box = box.name;
            c.before = before;
            // The name must stay the first argument: runCommand takes it from there to recognise
            // the line on standard error.
            c.args << name << extra;
            const std::optional<QString> role = row ? roleOf(*row, box.name) : roleOf(run.key.program, box.name);
            if (!role) {
                // The run is still added to the list, so that runCommand reports the problem
                // instead of the box going unchecked.
                c.problem = QStringLiteral("no episodelines command writes %1").arg(box.name);
            } else if (*role == QStringLiteral("titles")) {
                c.args << QStringLiteral("--titles");
            } else if (!role->isEmpty()) {
                c.args << QStringLiteral("--box") << *role;
            }
            // A step that reads standard input gets no address; the command before it has already
            // taken it.
            if (before.isEmpty())
                c.args << sample->sampleAddress;
            // flvpicker's memos hold each line with CR LF after it.
            c.expected = box.text;
            // Lines a and b become "a\r\nb\r\n". An empty memo is handled apart, since joining
            // nothing and adding the ending would expect a lone CR LF.
            if (run.key.program == Program::Flvpicker)
                c.expected
                    = box.lines.isEmpty() ? QString() : box.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
            // Every box of a run comes from the same run, so all share its status.
            c.status = holdsFailureLine(run) ? 3 : 0;
            // reelgather's real-address box leaves out the episodes whose pages are gone.
            if (role && *role == QStringLiteral("real") && !run.removedFetches.isEmpty())
                c.status = 3;
            all << c;
        }
    }
    return all;
}

// Runs the collectors described in rule files. For the 56 sites the expected text is the window
// box's own, so a rule file must reproduce what the built-in collector gives; a box absent from
// the set adds no run. The two resource station runs are always added.
QList<CommandRun> siteRuns(const SampleSet &set)
{
#ifdef TOUR_SITES_DIR
    const QString dir = QStringLiteral(TOUR_SITES_DIR);
#else
    const QString dir;
#endif
    QList<CommandRun> all;
    const auto add = [&](Program program, const QString &file, const QString &site, const QStringList &extra,
                         const QString &address, const QString &expected, int status, const QString &what) {
        CommandRun c;
        c.program = program;
        c.id = site + QStringLiteral(" (") + what + u')';
        c.box = what;
        // The name first, as in the built-ins' runs: the line that says why a status is
        // not 0 begins with it.
        c.args << site << QStringLiteral("--sites") << dir + u'/' + file << extra << address;
        // The empty folder is tested by itself because the joined path would otherwise point at
        // the file system's root. The run is kept with its problem, so a missing rule file is
        // reported.
        if (dir.isEmpty() || !QFileInfo(dir + u'/' + file).isFile())
            c.problem = QStringLiteral("the rule file %1 was not found").arg(file);
        c.expected = expected;
        c.status = status;
        all << c;
    };
    // Gives null when either the run or the box is absent, which lets each use below skip its row.
    const auto box
        = [&](Program program, const char *site, const char *command, const char *name) -> const ExpectedBox * {
        const ExpectedRun *run = set.run({program, QLatin1String(site)}, QString::fromUtf8(command));
        return run ? run->box(QLatin1String(name)) : nullptr;
    };
    const auto address = [&](Program program) {
        const SiteSample *sample = set.sample({program, QStringLiteral("site56")});
        return sample ? sample->sampleAddress : QString();
    };
    if (const ExpectedBox *b = box(Program::Clipharvest, "site56", "正序", "Text3"))
        add(Program::Clipharvest, QStringLiteral("clipharvest-56.ini"), QStringLiteral("site.album56"), {},
            address(Program::Clipharvest), b->text, 0, QStringLiteral("clipharvest 56 正序 Text3"));
    if (const ExpectedBox *b = box(Program::Clipharvest, "site56", "反序", "Text3"))
        add(Program::Clipharvest, QStringLiteral("clipharvest-56.ini"), QStringLiteral("site.album56"),
            {QStringLiteral("--reverse")}, address(Program::Clipharvest), b->text, 0,
            QStringLiteral("clipharvest 56 反序 Text3"));
    // The real-address box leaves out the episodes whose pages are gone, as reelgather does.
    if (const ExpectedBox *b = box(Program::Reelgather, "site56", "采集", "Text6"))
        add(Program::Reelgather, QStringLiteral("reelgather-56.ini"), QStringLiteral("site.reel56"), {},
            address(Program::Reelgather), b->text, 3, QStringLiteral("reelgather 56 采集 Text6"));
    // Another site of the same rule file, fed the same address; this box expects status 0 where
    // Text6 expects 3.
    if (const ExpectedBox *b = box(Program::Reelgather, "site56", "采集", "Text5"))
        add(Program::Reelgather, QStringLiteral("reelgather-56.ini"), QStringLiteral("site.reel56-lines"), {},
            address(Program::Reelgather), b->text, 0, QStringLiteral("reelgather 56 采集 Text5"));
    if (const ExpectedBox *b = box(Program::Flvpicker, "site56", "开   始   分   析", "Memo2"))
        add(Program::Flvpicker, QStringLiteral("flvpicker-56.ini"), QStringLiteral("site.flv56"), {},
            address(Program::Flvpicker), b->lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), 3,
            QStringLiteral("flvpicker 56网 Memo2"));
    const QString server = set.routes.serverBase();
    const QString api = samplesites::resource::apiAddress(server);
    add(Program::Reelgather, QStringLiteral("resource-api.ini"), QStringLiteral("site.vod-list"), {}, api,
        samplesites::resource::listLines(server), 0, QStringLiteral("resource station, ac=list"));
    // The id in the query and the one given to detailLines must agree, here 101.
    add(Program::Reelgather, QStringLiteral("resource-api.ini"), QStringLiteral("site.vod"), {},
        api + QStringLiteral("?ac=detail&ids=101"), samplesites::resource::detailLines(server, 101), 0,
        QStringLiteral("resource station, ac=detail"));
    return all;
}

QString findEpisodelines(const QString &given)
{
    // A given path is taken unchecked, so a wrong one shows up as a failed start and not as a
    // silent switch to another executable.
    if (!given.isEmpty())
        return given;
#ifdef Q_OS_WIN
    const QString exe = QStringLiteral("episodelines.exe");
#else
    const QString exe = QStringLiteral("episodelines");
#endif
    // Installed, it sits beside the tour; in a build, in its own folder.
    const QString beside = QCoreApplication::applicationDirPath() + u'/' + exe;
    if (QFileInfo(beside).isExecutable())
        return beside;
#ifdef TOUR_EPISODELINES
    return QStringLiteral(TOUR_EPISODELINES);
#else
    // runCommand turns the empty path into a problem of each run.
    return QString();
#endif
}

namespace {

// An empty error means the process started and ended in time. A crash also leaves it empty and
// shows only as status -1, which matches neither expected status, 0 or 3.
struct Exit {
    bool finished = false;
    int status = -1;
    QByteArray out;
    QByteArray err;
    QString error;
};

Exit runOnce(const QString &program, const QStringList &args, const QByteArray &input)
{
    Exit e;
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        e.error = QStringLiteral("%1 did not start: %2").arg(program, p.errorString());
        return e;
    }
    p.write(input);
    // Without the end of input, a command that reads standard input to its end would wait until
    // the guard time runs out.
    p.closeWriteChannel();
    e.finished = p.waitForFinished(kCommandGuardMs);
    if (!e.finished) {
        // The second wait lets the killed process be collected before the QProcess is destroyed.
        p.kill();
        p.waitForFinished(5000);
        e.error = QStringLiteral("had not ended after %1 s").arg(kCommandGuardMs / 1000);
    }
    e.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    e.out = p.readAllStandardOutput();
    e.err = p.readAllStandardError();
    return e;
}

}  // namespace

// Runs one command and gathers everything that differs: text, exit status and standard error. The
// shown command is filled in before the first return, so it is there even when nothing could be
// started.
RunOutcome runCommand(const QString &episodelines, const CommandRun &run, QString *shownCommand)
{
    RunOutcome out;
    out.id = QStringLiteral("episodelines ") + run.id;
    const QString line = QStringLiteral("episodelines ") + quoted(run.args);
    *shownCommand = run.before.isEmpty()
        ? line
        : QStringLiteral("episodelines ") + quoted(run.before) + QStringLiteral(" | ") + line;
    if (!run.problem.isEmpty()) {
        out.problems << run.problem;
        return out;
    }
    if (episodelines.isEmpty()) {
        out.problems << QStringLiteral("episodelines was not found (see --episodelines)");
        return out;
    }
    QByteArray input;
    if (!run.before.isEmpty()) {
        const Exit first = runOnce(episodelines, run.before, {});
        if (!first.error.isEmpty()) {
            out.problems << QStringLiteral("the step before: ") + first.error;
            return out;
        }
        // The pipe is imitated without a shell: the first command ends, then its whole output, as
        // raw bytes, becomes the second one's input.
        input = first.out;
    }
    const Exit e = runOnce(episodelines, run.args, input);
    if (!e.error.isEmpty()) {
        out.problems << e.error;
        return out;
    }
    out.problems << compareText(run.box, run.expected, QString::fromUtf8(e.out));
    if (e.status != run.status)
        out.problems << QStringLiteral("exit status %1, expected %2").arg(e.status).arg(run.status);
    // The sample sites' pages all load: nothing may be said but, for a status that is
    // not 0, the one line that says why, naming the command.
    const QString err = QString::fromUtf8(e.err);
    // With status 3, "name: reason" and one line break is accepted; the same line with status 0,
    // or a second line, is reported.
    const bool why = e.status != 0 && err.startsWith(run.args.first() + QStringLiteral(": ")) && err.count(u'\n') == 1;
    if (!err.isEmpty() && !why)
        out.problems << QStringLiteral("standard error: ") + err.trimmed();
    return out;
}

}  // namespace tour
