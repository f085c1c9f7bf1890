// episodelines: the collectors and list tools of flvpicker, clipharvest and
// reelgather from the command line. Each command runs the same core code as the
// window command it names and writes the text that command leaves in its box.

#include "episodelines/command.h"
#include "episodelines/exitstatus.h"
#include "episodelines/fetching.h"
#include "episodelines/markers.h"
#include "episodelines/output.h"
#include "episodelines/progress.h"
#include "episodelines/signals.h"
#include "episodelines/site_commands.h"
#include "episodelines/terminal.h"
#include "settingsfile/settingsfile.h"
#include "webreq/webreq.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <QElapsedTimer>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

using namespace episodelines;

namespace {

// How long a stopped run may take to come back before what it gathered is written
// without it: as long as a window may take to close.
constexpr qint64 kStopGraceMs = 2000;

void say(const QString &line)
{
    // One message, one line: a message box's line breaks become spaces.
    QString one = line;
    one.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
    const QByteArray bytes = one.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

int badUsage(const QString &problem)
{
    say(QStringLiteral("episodelines: ") + problem);
    return ExitBadInput;
}

void writeOut(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

QString listing()
{
    QString out;
    for (const Command &c : allCommands()) {
        QStringList boxes;
        for (const Box &b : c.boxes)
            boxes << b.role + u'=' + b.control;
        out += QStringLiteral("%1\t%2 %3 %4\t%5\t%6\n")
                   .arg(c.name, c.program, c.tab, c.caption,
                        c.input == Input::Address ? QStringLiteral("address") : QStringLiteral("standard input"),
                        boxes.join(u' '));
    }
    return out;
}

const char kExamples[] =
    "\nExamples:\n"
    "  episodelines clipharvest.56 'http://www.56.com/w29/album-aid-3319826.html' > album.txt\n"
    "  episodelines clipharvest.56 URL | episodelines clipharvest.56-keys\n"
    "  episodelines flvpicker.youku --pages 3 --format jsonl URL\n"
    "\nExit status: 0 every line collected, 1 bad usage or input, 2 the run could not\n"
    "start or broke off (the lines so far are written), 3 failure lines were written,\n"
    "130/143 stopped by SIGINT/SIGTERM (the lines so far are written).\n";

// A whole number option within its range, or nothing (and *bad says so).
std::optional<int> wholeNumber(const QCommandLineParser &p, const QString &name, int low, int high, QString *bad)
{
    bool ok = false;
    const int v = p.value(name).trimmed().toInt(&ok);
    if (!ok || v < low || v > high) {
        *bad = QStringLiteral("--%1 wants a whole number from %2 to %3, not \"%4\"")
                   .arg(name).arg(low).arg(high).arg(p.value(name));
        return std::nullopt;
    }
    return v;
}

// The options that belong to some commands only.
QStringList commandOptions()
{
    return {QStringLiteral("pages"),  QStringLiteral("titles"),       QStringLiteral("reverse"),
            QStringLiteral("box"),    QStringLiteral("segments"),     QStringLiteral("delete"),
            QStringLiteral("find"),   QStringLiteral("replace-with"), QStringLiteral("front-marker"),
            QStringLiteral("removal"), QStringLiteral("explain")};
}

// Settings: the program's own file, or --config's, with --set and the network flags
// on top. The problem with them, or the empty text.
QString applySettings(const QCommandLineParser &p, const QString &program)
{
    if (p.isSet(QStringLiteral("config"))) {
        const QString file = p.value(QStringLiteral("config"));
        const QFileInfo info(file);
        if (!info.isFile() || !info.isReadable())
            return QStringLiteral("cannot read the settings file %1").arg(file);
        settingsfile::setFileOverride(program, info.absoluteFilePath());
    }
    for (const QString &set : p.values(QStringLiteral("set"))) {
        const qsizetype eq = set.indexOf(u'=');
        const QString key = eq > 0 ? set.left(eq) : QString();
        if (eq <= 0 || !key.contains(u'/') || key.startsWith(u'/') || key.endsWith(u'/'))
            return QStringLiteral("--set wants group/key=value, not \"%1\"").arg(set);
        settingsfile::setValueOverride(program, key, set.mid(eq + 1));
    }
    struct Network {
        const char *option;
        int low, high;
    };
    QString bad;
    for (const Network &n : {Network{"connections", 1, 8}, Network{"retries", 0, 5}, Network{"pause", 0, 10000}}) {
        const QString name = QLatin1String(n.option);
        if (!p.isSet(name))
            continue;
        const auto v = wholeNumber(p, name, n.low, n.high, &bad);
        if (!v)
            return bad;
        settingsfile::setValueOverride(program, QStringLiteral("network/") + name, QString::number(*v));
    }
    const settingsfile::Reader ini(program);
    if (const QString fault = ini.fault(); !fault.isEmpty())
        return QStringLiteral("the settings file %1 is unusable: %2").arg(ini.filePath(), fault);
    return QString();
}

// --markers: the table names, or one table as it is in force for this run.
int showMarkers(const QCommandLineParser &p)
{
    // A command's options are refused rather than ignored, as with any command.
    for (const QString &o : commandOptions())
        if (p.isSet(o))
            return badUsage(QStringLiteral("--markers takes no --%1").arg(o));
    const QStringList positional = p.positionalArguments();
    if (positional.isEmpty()) {
        writeOut(markerTableListing().toUtf8());
        return ExitDone;
    }
    if (positional.size() > 1)
        return badUsage(QStringLiteral("--markers takes one table name; unexpected \"%1\"").arg(positional.last()));
    const settingsfile::MarkerSet *set = findMarkerTable(positional.first());
    if (!set)
        return badUsage(QStringLiteral("unknown marker table \"%1\"; --markers names them").arg(positional.first()));
    if (const QString problem = applySettings(p, set->program()); !problem.isEmpty())
        return badUsage(problem);
    // What the user pastes goes into an INI file: LF line ends, as the file has them.
    writeOut(set->load().describe().toUtf8());
    return ExitDone;
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("episodelines"));
    terminal::setBinaryStdout();

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Runs one collector or list tool of flvpicker, clipharvest or reelgather and writes\n"
        "the text its window command leaves in its box. --list names them all."));
    const QList<QCommandLineOption> options = {
        {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("This help.")},
        {QStringLiteral("list"), QStringLiteral("One line per collector and tool: name, window command, input, boxes.")},
        {QStringLiteral("markers"), QStringLiteral("With NAME (program.collector): that collector's marker table as INI lines\n"
                                                   "to paste into the program's settings file; alone: the table names.")},
        {QStringLiteral("pages"), QStringLiteral("flvpicker: how many list pages to collect."), QStringLiteral("N")},
        {QStringLiteral("titles"), QStringLiteral("flvpicker: write the title list instead of the episode lines.")},
        {QStringLiteral("reverse"), QStringLiteral("The reverse order (反序, 反).")},
        {QStringLiteral("box"), QStringLiteral("Which box to write where a command fills several (see --list)."), QStringLiteral("ROLE")},
        {QStringLiteral("segments"), QStringLiteral("clipharvest.join: lines per episode, 2 to 6."), QStringLiteral("N")},
        {QStringLiteral("delete"), QStringLiteral("flvpicker.delete: the text to delete."), QStringLiteral("TEXT")},
        {QStringLiteral("find"), QStringLiteral("flvpicker.replace: the text to find."), QStringLiteral("TEXT")},
        {QStringLiteral("replace-with"), QStringLiteral("flvpicker.replace: what to put in its place."), QStringLiteral("TEXT")},
        {QStringLiteral("front-marker"), QStringLiteral("clipharvest.trim-front/-both: the front marker."), QStringLiteral("TEXT")},
        {QStringLiteral("removal"), QStringLiteral("clipharvest.trim-back/-both: the text to remove."), QStringLiteral("TEXT")},
        {QStringLiteral("lf"), QStringLiteral("Write LF line ends instead of the box's own.")},
        {QStringLiteral("format"), QStringLiteral("text (the default) or jsonl."), QStringLiteral("FORMAT"), QStringLiteral("text")},
        {QStringLiteral("config"), QStringLiteral("Read the program's settings from FILE."), QStringLiteral("FILE")},
        {QStringLiteral("set"), QStringLiteral("Give one setting a value for this run (repeatable)."), QStringLiteral("group/key=value")},
        {QStringLiteral("connections"), QStringLiteral("network/connections: pages in flight at once, 1 to 8."), QStringLiteral("N")},
        {QStringLiteral("retries"), QStringLiteral("network/retries: retries of a transport failure, 0 to 5."), QStringLiteral("N")},
        {QStringLiteral("pause"), QStringLiteral("network/pause: least milliseconds between two requests to a host."), QStringLiteral("MS")},
        {{QStringLiteral("q"), QStringLiteral("quiet")}, QStringLiteral("No progress line.")},
        {QStringLiteral("sites"), QStringLiteral("Read the rule sites (site.NAME) from FILE instead of\n"
                                                 "~/.config/episodelines/sites.ini."), QStringLiteral("FILE")},
        {QStringLiteral("explain"), QStringLiteral("site.NAME: show each step of the rule on standard error.")},
    };
    p.addOptions(options);
    p.addPositionalArgument(QStringLiteral("name"), QStringLiteral("The collector or tool, e.g. clipharvest.56."));
    p.addPositionalArgument(QStringLiteral("address"), QStringLiteral("The address, for collectors."), QStringLiteral("[address]"));

    if (!p.parse(QCoreApplication::arguments()))
        return badUsage(p.errorText());
    if (p.isSet(QStringLiteral("help"))) {
        writeOut(p.helpText().toUtf8() + kExamples);
        return ExitDone;
    }
    if (p.isSet(QStringLiteral("list"))) {
        writeOut((listing() + siteListing(p.value(QStringLiteral("sites")))).toUtf8());
        return ExitDone;
    }
    if (p.isSet(QStringLiteral("markers")))
        return showMarkers(p);

    const QStringList positional = p.positionalArguments();
    if (positional.isEmpty())
        return badUsage(QStringLiteral("no collector named; --list names them, --help shows usage"));
    const Command *command = findCommand(positional.first());
    std::optional<Command> site;
    if (!command && isSiteName(positional.first())) {
        QString problem;
        site = siteCommand(positional.first(), p.value(QStringLiteral("sites")), p.isSet(QStringLiteral("explain")), &problem);
        if (!site)
            return badUsage(problem);
        command = &*site;
    }
    if (!command)
        return badUsage(QStringLiteral("unknown name \"%1\"; --list names them").arg(positional.first()));

    // Options of other commands are refused rather than ignored: a run that silently
    // did something else than asked is worse than none.
    for (const QString &o : commandOptions())
        if (p.isSet(o) && !command->options.contains(o))
            return badUsage(QStringLiteral("%1 takes no --%2").arg(command->name, o));

    Arguments args;
    if (command->input == Input::Address) {
        if (positional.size() < 2)
            return badUsage(QStringLiteral("%1 needs an address").arg(command->name));
        args.address = positional.at(1);
        if (!webreq::isFetchable(args.address))
            return badUsage(QStringLiteral("not an http or https address: %1").arg(args.address));
    }
    if (positional.size() > (command->input == Input::Address ? 2 : 1))
        return badUsage(QStringLiteral("%1 takes %2; unexpected \"%3\"")
                            .arg(command->name,
                                 command->input == Input::Address ? QStringLiteral("one address")
                                                                  : QStringLiteral("its text on standard input"),
                                 positional.last()));

    args.pages = p.value(QStringLiteral("pages"));
    args.reverse = p.isSet(QStringLiteral("reverse"));
    args.box = p.value(QStringLiteral("box"));
    if (p.isSet(QStringLiteral("titles")))
        args.box = QStringLiteral("titles");
    if (!args.box.isEmpty() && !command->box(args.box))
        return badUsage(QStringLiteral("%1 has no box \"%2\"; --list names its boxes").arg(command->name, args.box));
    args.remove = p.value(QStringLiteral("delete"));
    args.find = p.value(QStringLiteral("find"));
    args.replaceWith = p.value(QStringLiteral("replace-with"));
    args.frontMarker = p.value(QStringLiteral("front-marker"));
    args.removal = p.value(QStringLiteral("removal"));
    QString bad;
    if (command->options.contains(QStringLiteral("segments"))) {
        if (!p.isSet(QStringLiteral("segments")))
            return badUsage(QStringLiteral("%1 needs --segments N (2 to 6)").arg(command->name));
        const auto n = wholeNumber(p, QStringLiteral("segments"), 2, 6, &bad);
        if (!n)
            return badUsage(bad);
        args.segments = *n;
    }

    Format format = Format::Text;
    if (p.value(QStringLiteral("format")) == QStringLiteral("jsonl"))
        format = Format::Jsonl;
    else if (p.value(QStringLiteral("format")) != QStringLiteral("text"))
        return badUsage(QStringLiteral("--format is text or jsonl, not \"%1\"").arg(p.value(QStringLiteral("format"))));

    if (const QString problem = applySettings(p, command->program); !problem.isEmpty())
        return badUsage(problem);

    if (command->input == Input::StandardInput) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return badUsage(QStringLiteral("cannot read standard input"));
        args.input = QString::fromUtf8(in.readAll());
    }

    installStopHandlers();
    Progress progress(terminal::stderrIsTerminal() && !p.isSet(QStringLiteral("quiet")));
    RunFetcher fetcher(programEngine(command->program), progress);
    Gathered gathered;
    Context ctx{fetcher, progress, gathered};
    Result result;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    // The run goes on a thread of its own so that a stop is kept even where a core is
    // busy without fetching: the engine abandons a waiting fetch through the wait
    // hook, but a core that does not come back in time is not waited for.
    std::thread worker([&] {
        Result r;
        try {
            // The engines wait through webreq's wait hook; it abandons the fetch
            // under way once a stop came.
            webreq::ScopedWaitHook hook([] { return stopSignal() == 0; });
            r = command->run(args, ctx);
        } catch (...) {
            r.outcome = webreq::Outcome::BrokeOff;
            r.messages.add(QStringLiteral("episodelines: the run failed part-way"));
            r.text = gathered.text();
        }
        const std::lock_guard<std::mutex> lock(mutex);
        result = std::move(r);
        done = true;
        finished.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        QElapsedTimer sinceStop;
        while (!done) {
            finished.wait_for(lock, std::chrono::milliseconds(50));
            if (done || stopSignal() == 0)
                continue;
            if (!sinceStop.isValid())
                sinceStop.start();
            else if (sinceStop.elapsed() > kStopGraceMs)
                break;
        }
        if (!done) {
            lock.unlock();
            progress.finish();
            say(QStringLiteral("episodelines: the run did not stop in time; writing what it gathered"));
            writeOut(render(gathered.text(), format, p.isSet(QStringLiteral("lf")),
                            [command](const QString &line) { return command->isFailureLine(line); }));
            // The worker is still busy; ending the process is the only way out.
            std::_Exit(exitStatusForSignal(stopSignal()));
        }
    }
    worker.join();
    progress.finish();

    const auto isFailure = [command](const QString &line) { return command->isFailureLine(line); };
    writeOut(render(result.text, format, p.isSet(QStringLiteral("lf")), isFailure));

    if (const int sig = stopSignal())
        return exitStatusForSignal(sig);
    for (const QString &m : result.messages.texts)
        say(m);
    if (result.badInput)
        return ExitBadInput;
    return exitStatus(webreq::worse(result.outcome, outcomeOfLines(*command, result.lines.isNull() ? result.text : result.lines)));
}
