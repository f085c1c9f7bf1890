// episodelines: the collectors and list tools of flvpicker, clipharvest and
// reelgather from the command line. Each command runs the same core code as the
// window command it names and writes the text that command leaves in its box.

#include "episodelines/command.h"
#include "episodelines/exitstatus.h"
#include "episodelines/fetching.h"
#include "episodelines/markers.h"
#include "episodelines/output.h"
#include "episodelines/progress.h"
#include "episodelines/shell.h"
#include "episodelines/signals.h"
#include "episodelines/site_commands.h"
#include "episodelines/terminal.h"
#include "settingsfile/settingsfile.h"
#include "webreq/engine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

using namespace episodelines;

namespace {

// How long a stopped run may take to come back before what it gathered is written
// without it: as long as a window may take to close.
constexpr qint64 kStopGraceMs = 2000;

// Whether the lines hold one episode line: a line, not empty, that is no failure line.
bool hasEpisodeLine(const Command &command, const QString &lines)
{
    const QStringList all = boxLines(lines);
    return std::any_of(all.cbegin(), all.cend(),
                       [&command](const QString &l) { return !l.isEmpty() && !command.isFailureLine(l); });
}

void say(const QString &line)
{
    // One message, one line: a message box's line breaks become spaces.
    QString one = line;
    one.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
    // Messages carry addresses taken from pages: a terminal sees their control
    // characters escaped, as it sees the lines.
    static const bool onTerminal = terminal::stderrIsTerminal();
    if (onTerminal)
        one = escapeControls(one);
    const QByteArray bytes = one.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

int badUsage(const QString &problem)
{
    say(QStringLiteral("episodelines: ") + problem);
    return ExitBadInput;
}

// Why standard output could not be written, once it could not.
std::mutex g_outputMutex;
QString g_outputFault;

QString outputFault()
{
    const std::lock_guard<std::mutex> lock(g_outputMutex);
    return g_outputFault;
}

// Writes to standard output, every byte or a failure. A reader that went away ends
// the process as SIGPIPE does; any other failure (a full disk, the file-size limit, a
// closed stream) stops the run, which then says so and exits with status 2.
bool writeOut(const QByteArray &bytes)
{
    if (!outputFault().isEmpty())
        return false;
    errno = 0;
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())
        && std::fflush(stdout) == 0;
    if (written)
        return true;
    const int error = errno;
    if (error == EPIPE)
        dieOfBrokenPipe();
    {
        const std::lock_guard<std::mutex> lock(g_outputMutex);
        g_outputFault = QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO));
    }
    stopForOutputFailure();
    return false;
}

// The status of a run that wrote only what it could: 2 and the reason.
int cannotWrite()
{
    say(QStringLiteral("episodelines: cannot write %1: ").arg(shell::outputName()) + outputFault());
    return ExitNotCompleted;
}

int written(const QByteArray &bytes)
{
    return writeOut(bytes) ? ExitDone : cannotWrite();
}

// Standard input, whole, or the reason it cannot be read.
std::optional<QByteArray> readInput(QString *fault)
{
    QByteArray all;
    char buffer[65536];
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, stdin);
        all.append(buffer, qsizetype(n));
        if (n == sizeof buffer)
            continue;
        if (std::ferror(stdin)) {
            *fault = QString::fromLocal8Bit(std::strerror(errno != 0 ? errno : EIO));
            return std::nullopt;
        }
        return all;
    }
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

const char kExamples[] = "\nExamples:\n"
                         "  episodelines clipharvest.56 'http://www.56.com/w29/album-aid-3319826.html' > album.txt\n"
                         "  episodelines clipharvest.56 URL | episodelines clipharvest.56-keys\n"
                         "  episodelines flvpicker.youku --pages 3 --format jsonl URL\n"
                         "\nExit status: 0 every line collected; 1 bad usage or input; 2 the run could not\n"
                         "start or broke off (the lines so far are written), or the output could not be\n"
                         "written; 3 failure lines were written, or episodes were left out; 4 found no\n"
                         "episode; 129/130/143 stopped by SIGHUP/SIGINT/SIGTERM (the lines so far are\n"
                         "written); 141 the reader of the output went away. Every status but 0 and the\n"
                         "signals' has a line on standard error that says why.\n";

// A whole number option within its range, or nothing (and *bad says so).
std::optional<int> wholeNumber(const QCommandLineParser &p, const QString &name, int low, int high, QString *bad)
{
    bool ok = false;
    const int v = p.value(name).trimmed().toInt(&ok);
    if (!ok || v < low || v > high) {
        *bad = QStringLiteral("--%1 wants a whole number from %2 to %3, not \"%4\"")
                   .arg(name)
                   .arg(low)
                   .arg(high)
                   .arg(p.value(name));
        return std::nullopt;
    }
    return v;
}

// The options that belong to some commands only.
QStringList commandOptions()
{
    return {QStringLiteral("pages"),   QStringLiteral("titles"),       QStringLiteral("reverse"),
            QStringLiteral("box"),     QStringLiteral("segments"),     QStringLiteral("delete"),
            QStringLiteral("find"),    QStringLiteral("replace-with"), QStringLiteral("front-marker"),
            QStringLiteral("removal"), QStringLiteral("explain")};
}

// The network settings and their ranges, as flags and as --set network/<name>.
struct NetworkSetting {
    const char *name;
    int low, high;
};
constexpr NetworkSetting kNetworkSettings[] = {{"connections", 1, 8}, {"retries", 0, 5}, {"pause", 0, 10000}};

// The groups and keys a program reads, but for its marker tables (markerTables()).
QMap<QString, QStringList> settingKeys(const QString &program)
{
    QMap<QString, QStringList> keys;
    for (const NetworkSetting &n : kNetworkSettings)
        keys[QStringLiteral("network")] << QLatin1String(n.name);
    keys[QStringLiteral("network")] << QStringLiteral("useragent") << QStringLiteral("proxy");
    if (program == QStringLiteral("flvpicker")) {
        keys[QStringLiteral("sites")] = QStringList{QStringLiteral("sixroom"), QStringLiteral("shuangtv"),
                                                    QStringLiteral("tudou"), QStringLiteral("site56")};
    } else if (program == QStringLiteral("clipharvest")) {
        keys[QStringLiteral("sites")] = QStringList{QStringLiteral("site56"), QStringLiteral("tudou"),
                                                    QStringLiteral("sina"), QStringLiteral("youku")};
        keys[QStringLiteral("notes")] = QStringList{QStringLiteral("info1"), QStringLiteral("info2")};
        keys[QStringLiteral("files")] = QStringList{QStringLiteral("scratch")};
    } else if (program == QStringLiteral("reelgather")) {
        keys[QStringLiteral("sites")]
            = QStringList{QStringLiteral("youku"), QStringLiteral("site56"), QStringLiteral("tudou")};
        keys[QStringLiteral("about")] = QStringList{QStringLiteral("home")};
    }
    for (const MarkerTable &t : markerTables()) {
        if (t.set->program() != program)
            continue;
        QStringList &names = keys[t.set->group()];
        for (const settingsfile::MarkerDef &d : t.set->defaults())
            names << d.name;
    }
    return keys;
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
    const QMap<QString, QStringList> known = settingKeys(program);
    QStringList given;
    for (const QString &set : p.values(QStringLiteral("set"))) {
        const qsizetype eq = set.indexOf(u'=');
        const QString key = eq > 0 ? set.left(eq) : QString();
        if (eq <= 0 || !key.contains(u'/') || key.startsWith(u'/') || key.endsWith(u'/'))
            return QStringLiteral("--set wants group/key=value, not \"%1\"").arg(set);
        const QString value = set.mid(eq + 1);
        const QString group = key.left(key.lastIndexOf(u'/'));
        const QString name = key.mid(key.lastIndexOf(u'/') + 1);
        // A network setting out of its range is refused as its flag is.
        for (const NetworkSetting &n : kNetworkSettings) {
            if (key != QStringLiteral("network/") + QLatin1String(n.name))
                continue;
            bool ok = false;
            const int v = value.trimmed().toInt(&ok);
            if (!ok || v < n.low || v > n.high)
                return QStringLiteral("--set %1 wants a whole number from %2 to %3, not \"%4\"")
                    .arg(key)
                    .arg(n.low)
                    .arg(n.high)
                    .arg(value);
        }
        // A setting the program does not read changes nothing: a typing mistake.
        if (!known.contains(group))
            settingsfile::warnOnce(QStringLiteral("episodelines: --set %1: %2 reads no group [%3]; it changes nothing")
                                       .arg(key, program, group));
        else if (!known.value(group).contains(name))
            settingsfile::warnOnce(
                QStringLiteral("episodelines: --set %1: [%2] of %3 has no key %4; it changes nothing")
                    .arg(key, group, program, name));
        given << key;
        settingsfile::setValueOverride(program, key, value);
    }
    QString bad;
    for (const NetworkSetting &n : kNetworkSettings) {
        const QString name = QLatin1String(n.name);
        if (!p.isSet(name))
            continue;
        const auto v = wholeNumber(p, name, n.low, n.high, &bad);
        if (!v)
            return bad;
        settingsfile::setValueOverride(program, QStringLiteral("network/") + name, QString::number(*v),
                                       QStringLiteral("--") + name);
    }
    for (const char *flag : {"user-agent", "proxy"}) {
        const QString name = QLatin1String(flag);
        if (p.isSet(name))
            settingsfile::setValueOverride(program, QStringLiteral("network/") + QString(name).remove(u'-'),
                                           p.value(name), QStringLiteral("--") + name);
    }
    const settingsfile::Reader ini(program);
    if (const QString fault = ini.fault(); !fault.isEmpty())
        return QStringLiteral("the settings file %1 is unusable: %2").arg(ini.filePath(), fault);
    // A key the file holds in a group the program reads, but that the program does not
    // read; the marker tables tell of their own when they are read.
    for (auto it = known.cbegin(); it != known.cend(); ++it) {
        if (it.key().startsWith(QStringLiteral("markers.")))
            continue;
        for (const QString &name : ini.keysOf(it.key()))
            if (!it.value().contains(name) && !given.contains(it.key() + u'/' + name))
                settingsfile::warnOnce(QStringLiteral("%1: ignoring %2/%3 in %4: no such setting")
                                           .arg(program, it.key(), name, ini.filePath()));
    }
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
        return written(markerTableListing().toUtf8());
    }
    if (positional.size() > 1)
        return badUsage(QStringLiteral("--markers takes one table name; unexpected \"%1\"").arg(positional.last()));
    const QList<const settingsfile::MarkerSet *> sets = markerTablesNamed(positional.first());
    if (sets.isEmpty()) {
        if (const Command *command = findCommand(positional.first()))
            return badUsage(QStringLiteral("%1 reads no marker table; --markers names them").arg(command->name));
        return badUsage(QStringLiteral("unknown marker table \"%1\"; --markers names them").arg(positional.first()));
    }
    if (const QString problem = applySettings(p, sets.first()->program()); !problem.isEmpty())
        return badUsage(problem);
    // What the user pastes goes into an INI file: LF line ends, as the file has them.
    QString out;
    for (const settingsfile::MarkerSet *set : sets)
        out += set->load().describe();
    return written(out.toUtf8());
}

// What the command line asks of every run of one command.
struct RunSetup {
    const Command *command = nullptr;
    Format format = Format::Text;
    bool lf = false;
    bool quiet = false;
};

// What the runs of one command line collected, for the summary line.
struct Tally {
    qsizetype episodes = 0;
    qsizetype failureLines = 0;
};

// One run of the command, and every run of the command line (further below).
int runOnce(const RunSetup &setup, const Arguments &args, Tally &tally);
int shellSetup(const QCommandLineParser &p, const Command &command, const QString &address, QStringList *addresses);
int shellRuns(const QCommandLineParser &p, const RunSetup &setup, Arguments args, const QStringList &addresses);

}  // namespace

int main(int argc, char *argv[])
{
    // Before anything opens a file that could take a closed stream's number.
    const terminal::ClosedStreams closed = terminal::guardClosedStreams();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("episodelines"));
    terminal::setBinaryStdout();

    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Runs one collector or list tool of flvpicker, clipharvest or reelgather and writes\n"
                       "the text its window command leaves in its box. --list names them all."));
    const QList<QCommandLineOption> options = {
        {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("This help.")},
        {QStringLiteral("version"), QStringLiteral("The program's name and version.")},
        {QStringLiteral("list"),
         QStringLiteral("One line per collector and tool: name, window command, input, boxes.")},
        {QStringLiteral("markers"),
         QStringLiteral("With NAME (program.collector): that collector's marker table as INI lines\n"
                        "to paste into the program's settings file; alone: the table names.")},
        {QStringLiteral("pages"), QStringLiteral("flvpicker: how many list pages to collect."), QStringLiteral("N")},
        {QStringLiteral("titles"), QStringLiteral("flvpicker: write the title list instead of the episode lines.")},
        {QStringLiteral("reverse"), QStringLiteral("The reverse order (反序, 反).")},
        {QStringLiteral("box"), QStringLiteral("Which box to write where a command fills several (see --list)."),
         QStringLiteral("ROLE")},
        {QStringLiteral("segments"), QStringLiteral("clipharvest.join: lines per episode, 2 to 6."),
         QStringLiteral("N")},
        {QStringLiteral("delete"), QStringLiteral("flvpicker.delete: the text to delete."), QStringLiteral("TEXT")},
        {QStringLiteral("find"), QStringLiteral("flvpicker.replace: the text to find."), QStringLiteral("TEXT")},
        {QStringLiteral("replace-with"), QStringLiteral("flvpicker.replace: what to put in its place."),
         QStringLiteral("TEXT")},
        {QStringLiteral("front-marker"), QStringLiteral("clipharvest.trim-front/-both: the front marker."),
         QStringLiteral("TEXT")},
        {QStringLiteral("removal"), QStringLiteral("clipharvest.trim-back/-both: the text to remove."),
         QStringLiteral("TEXT")},
        {QStringLiteral("lf"), QStringLiteral("Write LF line ends instead of the box's own.")},
        {QStringLiteral("format"), QStringLiteral("text (the default) or jsonl."), QStringLiteral("FORMAT"),
         QStringLiteral("text")},
        {QStringLiteral("config"), QStringLiteral("Read the program's settings from FILE."), QStringLiteral("FILE")},
        {QStringLiteral("set"), QStringLiteral("Give one setting a value for this run (repeatable)."),
         QStringLiteral("group/key=value")},
        {QStringLiteral("connections"), QStringLiteral("network/connections: pages in flight at once, 1 to 8."),
         QStringLiteral("N")},
        {QStringLiteral("retries"), QStringLiteral("network/retries: retries of a transport failure, 0 to 5."),
         QStringLiteral("N")},
        {QStringLiteral("pause"), QStringLiteral("network/pause: least milliseconds between two requests to a host."),
         QStringLiteral("MS")},
        {QStringLiteral("timeout"),
         QStringLiteral("A request that connects or sends nothing for SECONDS fails, and "
                        "none takes longer than twice that (default 60)."),
         QStringLiteral("SECONDS")},
        {QStringLiteral("user-agent"),
         QStringLiteral("network/useragent: the User-Agent header to send (default: none; "
                        "flvpicker its own)."),
         QStringLiteral("TEXT")},
        {QStringLiteral("proxy"),
         QStringLiteral("network/proxy: the proxy to fetch through (default: the environment's; "
                        "flvpicker none)."),
         QStringLiteral("URL")},
        {{QStringLiteral("o"), QStringLiteral("output")},
         QStringLiteral("Write to FILE, replacing it only when the status is 0 or 3."),
         QStringLiteral("FILE")},
        {QStringLiteral("archive"),
         QStringLiteral("Write only episode lines whose value FILE does not hold yet, then add "
                        "their values to FILE."),
         QStringLiteral("FILE")},
        {{QStringLiteral("a"), QStringLiteral("batch-file")},
         QStringLiteral("Collect every address in FILE, one a line (# comments; - is "
                        "standard input)."),
         QStringLiteral("FILE")},
        {{QStringLiteral("v"), QStringLiteral("verbose")},
         QStringLiteral("Each request's address, status and time on standard error.")},
        {{QStringLiteral("q"), QStringLiteral("quiet")}, QStringLiteral("No progress line and no summary line.")},
        {QStringLiteral("sites"),
         QStringLiteral("Read the rule sites (site.NAME) from FILE instead of\n"
                        "~/.config/episodelines/sites.ini."),
         QStringLiteral("FILE")},
        {QStringLiteral("explain"), QStringLiteral("site.NAME: show each step of the rule on standard error.")},
    };
    p.addOptions(options);
    p.addPositionalArgument(QStringLiteral("name"), QStringLiteral("The collector or tool, e.g. clipharvest.56."));
    p.addPositionalArgument(QStringLiteral("address"), QStringLiteral("The address, for collectors."),
                            QStringLiteral("[address]"));

    if (!p.parse(QCoreApplication::arguments()))
        return badUsage(p.errorText());
    if (p.isSet(QStringLiteral("help"))) {
        // The usage line names the program as a user types it, not the path it was
        // started from.
        QString help = p.helpText();
        const QString started = QCoreApplication::arguments().constFirst();
        if (const qsizetype at = help.indexOf(started); at >= 0 && at < help.indexOf(u'\n'))
            help.replace(at, started.size(), QStringLiteral("episodelines"));
        return written(help.toUtf8() + kExamples);
    }
    if (p.isSet(QStringLiteral("version")))
        return written(QByteArrayLiteral("episodelines " EPISODELINES_VERSION "\n"));
    if (p.isSet(QStringLiteral("list")))
        return written((listing() + siteListing(p.value(QStringLiteral("sites")))).toUtf8());
    if (p.isSet(QStringLiteral("markers")))
        return showMarkers(p);

    const QStringList positional = p.positionalArguments();
    if (positional.isEmpty())
        return badUsage(QStringLiteral("no collector named; --list names them, --help shows usage"));
    const Command *command = findCommand(positional.first());
    std::optional<Command> site;
    if (!command && isSiteName(positional.first())) {
        QString problem;
        site = siteCommand(positional.first(), p.value(QStringLiteral("sites")), p.isSet(QStringLiteral("explain")),
                           &problem);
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
    args.box = p.value(QStringLiteral("box"));
    if (p.isSet(QStringLiteral("titles")))
        args.box = QStringLiteral("titles");
    if (!args.box.isEmpty() && !command->box(args.box))
        return badUsage(QStringLiteral("%1 has no box \"%2\"; --list names its boxes").arg(command->name, args.box));
    if (command->input == Input::Address) {
        if (positional.size() < 2 && !p.isSet(QStringLiteral("batch-file")))
            return badUsage(QStringLiteral("%1 needs an address").arg(command->name));
        args.address = positional.value(1);
        if (positional.size() >= 2 && !webreq::isFetchable(args.address))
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
        QString fault = QStringLiteral("it is closed");
        const std::optional<QByteArray> input = closed.input ? std::nullopt : readInput(&fault);
        if (!input)
            return badUsage(QStringLiteral("cannot read standard input: ") + fault);
        args.input = boxTextOfInput(QString::fromUtf8(*input));
    }
    QStringList addresses;
    if (const int status = shellSetup(p, *command, args.address, &addresses); status != ExitDone)
        return status;
    // A run whose lines could go nowhere fetches nothing.
    if (closed.output && !p.isSet(QStringLiteral("output"))) {
        say(QStringLiteral("episodelines: cannot write standard output: it is closed"));
        return ExitNotCompleted;
    }

    installStopHandlers();
    const RunSetup setup{command, format, p.isSet(QStringLiteral("lf")), p.isSet(QStringLiteral("quiet"))};
    return shellRuns(p, setup, args, addresses);
}

namespace {

void count(const Command &command, const QString &lines, Tally &tally)
{
    for (const QString &l : boxLines(lines)) {
        if (l.isEmpty())
            continue;
        if (command.isFailureLine(l))
            ++tally.failureLines;
        else
            ++tally.episodes;
    }
}

// One run of the command over args, written to standard output: its status, said why.
int runOnce(const RunSetup &setup, const Arguments &args, Tally &tally)
{
    const Command *command = setup.command;
    const Format format = setup.format;
    const auto isFailure = [command](const QString &line) { return command->isFailureLine(line); };
    // On a terminal, page text is shown with its control characters escaped; to a file
    // or a pipe it goes byte for byte.
    BoxWriter out(format, setup.lf, format == Format::Text && terminal::stdoutIsTerminal(), isFailure, writeOut);
    if (shell::archiveOpen())
        out.setFilter(shell::isNew);
    Progress progress(terminal::stderrIsTerminal() && !setup.quiet);
    FetchLog log;
    RunFetcher fetcher(programEngine(command->program), progress, log);
    Gathered gathered;
    // Lines in the reverse order are final only at the end.
    if (!args.reverse)
        gathered.streamTo(&out);
    Context ctx{fetcher, progress, log, gathered};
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
            webreq::ScopedWaitHook hook([] { return !stopping(); });
            r = command->run(args, ctx);
        } catch (...) {
            r.outcome = collect::Outcome::BrokeOff;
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
            // Nobody reads what the run gathers any more: it ends here, fetching
            // nothing more.
            if (terminal::readerGone())
                dieOfBrokenPipe();
            if (done || !stopping())
                continue;
            if (!sinceStop.isValid())
                sinceStop.start();
            else if (sinceStop.elapsed() > kStopGraceMs)
                break;
        }
        if (!done) {
            lock.unlock();
            progress.finish();
            if (!outputFault().isEmpty())
                std::_Exit(shell::finish(cannotWrite(), false, say));
            say(QStringLiteral("episodelines: the run did not stop in time; writing what it gathered"));
            out.write(gathered.text(), true);
            // The worker is still busy; ending the process is the only way out.
            const bool whole = outputFault().isEmpty();
            std::_Exit(shell::finish(whole ? exitStatusForSignal(stopSignal()) : cannotWrite(), whole, say));
        }
    }
    worker.join();
    progress.finish();

    out.write(result.text, true);
    if (!outputFault().isEmpty())
        return cannotWrite();
    if (const int sig = stopSignal())
        return exitStatusForSignal(sig);
    for (const QString &m : result.messages.texts)
        say(m);
    const QString name = command->name + QStringLiteral(": ");
    const QString input = command->input == Input::Address ? args.address : QStringLiteral("standard input");
    // The core's message above is in the window's words; this line names the command.
    if (result.badInput) {
        say(name + QStringLiteral("cannot collect from %1").arg(input));
        return ExitBadInput;
    }
    if (result.saidWhy)
        return exitStatus(result.outcome);

    const QString lines = result.lines.isNull() ? result.text : result.lines;
    count(*command, lines, tally);
    int status = exitStatus(collect::worse(result.outcome, outcomeOfLines(*command, lines)));
    // A run that collected no episode line has not succeeded, whatever its pages said.
    if (status == ExitDone && command->fetches && !hasEpisodeLine(*command, lines)) {
        status = ExitFoundNothing;
        QList<QByteArray> pages;
        for (const FetchLog::Page &page : log.pages())
            pages.append(page.body);
        QStringList addresses = log.addresses();
        if (command->input == Input::Address)
            addresses.prepend(args.address);
        const std::optional<MarkerMiss> miss = log.failures() == 0 && !pages.isEmpty()
            ? firstMissingMarker(markerTablesNamed(command->name), pages, addresses)
            : std::nullopt;
        if (!log.firstFailure().isEmpty())
            say(name + QStringLiteral("found no episode; cannot fetch ") + log.firstFailure());
        else if (miss)
            say(name + QStringLiteral("no \"%1\" (%2) on page 1 of %3").arg(miss->value, miss->where, input));
        else if (log.addresses().isEmpty())
            say(name + QStringLiteral("found no episode in %1: it names nothing to fetch").arg(input));
        else
            say(name + QStringLiteral("found no episode in %1").arg(input));
        return status;
    }
    if (status == ExitDone && !result.leftOut.isEmpty()) {
        say(name
            + QStringLiteral("%1 episode(s) left out, their pages gave no address: %2")
                  .arg(result.leftOut.size())
                  .arg(result.leftOut.join(u' ')));
        return ExitFailureLines;
    }
    if (status == ExitFailureLines) {
        const QStringList all = boxLines(lines);
        const qsizetype failures = std::count_if(all.cbegin(), all.cend(), isFailure);
        QString why = name + QStringLiteral("%1 failure line(s)").arg(failures);
        if (!result.leftOut.isEmpty())
            why += QStringLiteral(", %1 episode(s) left out: %2")
                       .arg(result.leftOut.size())
                       .arg(result.leftOut.join(u' '));
        if (!log.firstFailure().isEmpty())
            why += QStringLiteral("; %1 fetch(es) failed, the first %2").arg(log.failures()).arg(log.firstFailure());
        say(why);
    } else if (status == ExitNotCompleted) {
        QString why = name
            + (result.outcome == collect::Outcome::NotStarted ? QStringLiteral("could not start on %1")
                                                              : QStringLiteral("broke off on %1"))
                  .arg(input);
        if (!log.firstFailure().isEmpty())
            why += QStringLiteral("; cannot fetch ") + log.firstFailure();
        say(why);
    }
    return status;
}

// The shell's options of a run (-a, --archive, --timeout, --verbose): the addresses to
// collect, in *addresses, and ExitDone, or the status of the problem, said.
int shellSetup(const QCommandLineParser &p, const Command &command, const QString &address, QStringList *addresses)
{
    if (p.isSet(QStringLiteral("batch-file"))) {
        if (command.input != Input::Address)
            return badUsage(QStringLiteral("%1 reads standard input; -a gives addresses").arg(command.name));
        QString fault;
        const QStringList batch = shell::readBatchFile(p.value(QStringLiteral("batch-file")), &fault);
        if (!fault.isEmpty())
            return badUsage(fault);
        for (const QString &a : batch)
            if (!webreq::isFetchable(a))
                return badUsage(QStringLiteral("-a %1: not an http or https address: %2")
                                    .arg(p.value(QStringLiteral("batch-file")), a));
        if (!address.isEmpty())
            addresses->append(address);
        addresses->append(batch);
        if (addresses->isEmpty())
            return badUsage(QStringLiteral("-a %1 names no address").arg(p.value(QStringLiteral("batch-file"))));
    } else {
        addresses->append(address);
    }
    if (p.isSet(QStringLiteral("archive"))) {
        if (!command.fetches)
            return badUsage(QStringLiteral("%1 collects nothing; --archive is for collectors").arg(command.name));
        if (const QString fault = shell::openArchive(p.value(QStringLiteral("archive"))); !fault.isEmpty())
            return badUsage(fault);
    }
    if (p.isSet(QStringLiteral("timeout"))) {
        QString bad;
        const auto seconds = wholeNumber(p, QStringLiteral("timeout"), 1, 3600, &bad);
        if (!seconds)
            return badUsage(bad);
        webreq::Limits limits = webreq::limits();
        limits.connectTimeout = limits.idleTimeout = std::chrono::seconds(*seconds);
        limits.totalTimeout = std::chrono::seconds(2 * *seconds);
        webreq::setLimits(limits);
    }
    if (p.isSet(QStringLiteral("verbose")))
        setReplyObserver([](const QString &a, const webreq::Reply &reply, std::chrono::milliseconds took) {
            say(QStringLiteral("episodelines: ") + replyLine(a, reply, took));
        });
    return ExitDone;
}

// Every run of the command line, one per address, into standard output or -o's file:
// the worst status of them; a stop or output that cannot be written ends them all.
int shellRuns(const QCommandLineParser &p, const RunSetup &setup, Arguments args, const QStringList &addresses)
{
    const auto end = [](int status) { return shell::finish(status, outputFault().isEmpty(), say); };
    if (p.isSet(QStringLiteral("output"))) {
        if (const QString fault = shell::openOutputFile(p.value(QStringLiteral("output"))); !fault.isEmpty())
            return badUsage(fault);
    }
    QElapsedTimer clock;
    clock.start();
    Tally tally;
    int status = ExitDone;
    for (const QString &address : addresses) {
        args.address = address;
        const int one = runOnce(setup, args, tally);
        if (stopSignal() || !outputFault().isEmpty())
            return end(one);
        status = shell::worse(status, one);
    }
    // On a terminal, a line that sums the run up, after every other.
    if (setup.command->fetches && !setup.quiet && terminal::stderrIsTerminal())
        say(QStringLiteral("%1 episodes, %2 failure lines, %3 s")
                .arg(tally.episodes)
                .arg(tally.failureLines)
                .arg(QString::number(double(clock.elapsed()) / 1000.0, 'f', 1)));
    return end(status);
}

}  // namespace
