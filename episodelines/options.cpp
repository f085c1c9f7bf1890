/*
 * Turns one static option table into a Qt parser and answers questions about the parsed command
 * line. An Option's number is the index into both the table and the parser's option list, so the
 * enum, the rows and m_options must keep the same order. The constructor registers the options,
 * parse() then reads the words, and only after that do the value queries mean anything. parse()
 * checks spelling and missing values; ranges and the options a command takes are checked
 * separately by number() and firstListedBeyond().
 */
#include "episodelines/options.h"

#include "webreq/engine.h"

#include <QCoreApplication>

namespace episodelines {

namespace {

using Net = webreq::NetworkSettings;

// After the options in --help.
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

// "network/connections: pages in flight at once, 1 to 8.": the range as the engine
// keeps it.
QString rangeHelp(const QString &what, int low, int high)
{
    // Each arg() fills the lowest numbered place left, so low must go in before high: "%1 to %2"
    // with 2 and 6 gives "2 to 6".
    return what.arg(low).arg(high);
}

// Builds the rows afresh on each call; optionTable() calls it once and keeps the result.
QList<OptionSpec> makeTable()
{
    // Each setting's path is spelled once here and used for both the help text and the row's
    // setting field, so the two cannot drift apart.
    const QString connections = QStringLiteral("network/connections");
    const QString retries = QStringLiteral("network/retries");
    const QString pause = QStringLiteral("network/pause");
    const QString userAgent = QStringLiteral("network/useragent");
    const QString proxy = QStringLiteral("network/proxy");
    // The rows stand in the order of Option, and a new one goes at the same position as its
    // enumerator. Within a row the fields follow the order of OptionSpec, as designated
    // initializers must. A field left out keeps its default: any command takes the option, it is a
    // switch, it has no number range (low 0, high -1) and it stands for no setting.
    return {
        {.option = Option::Help,
         .name = QStringLiteral("help"),
         .shortName = QStringLiteral("h"),
         .help = QStringLiteral("This help.")},
        {.option = Option::Version,
         .name = QStringLiteral("version"),
         .help = QStringLiteral("The program's name and version.")},
        {.option = Option::List,
         .name = QStringLiteral("list"),
         .help = QStringLiteral("One line per collector and tool: name, window command, input, boxes.")},
        {.option = Option::Markers,
         .name = QStringLiteral("markers"),
         .help = QStringLiteral("With NAME (program.collector): that collector's marker table as INI lines\n"
                                "to paste into the program's settings file; alone: the table names.")},
        {.option = Option::Pages,
         .name = QStringLiteral("pages"),
         .valueName = QStringLiteral("N"),
         .help = QStringLiteral("flvpicker: how many list pages to collect."),
         .takers = Takers::Listed},
        {.option = Option::Titles,
         .name = QStringLiteral("titles"),
         .help = QStringLiteral("flvpicker: write the title list instead of the episode lines."),
         .takers = Takers::Listed},
        {.option = Option::Reverse,
         .name = QStringLiteral("reverse"),
         .help = QStringLiteral("The reverse order (反序, 反)."),
         .takers = Takers::Listed},
        {.option = Option::Box,
         .name = QStringLiteral("box"),
         .valueName = QStringLiteral("ROLE"),
         .help = QStringLiteral("Which box to write where a command fills several (see --list)."),
         .takers = Takers::Listed},
        {.option = Option::Segments,
         .name = QStringLiteral("segments"),
         .valueName = QStringLiteral("N"),
         .help = rangeHelp(QStringLiteral("clipharvest.join: lines per episode, %1 to %2."), 2, 6),
         .takers = Takers::Listed,
         .low = 2,
         .high = 6},
        {.option = Option::Delete,
         .name = QStringLiteral("delete"),
         .valueName = QStringLiteral("TEXT"),
         .help = QStringLiteral("flvpicker.delete: the text to delete."),
         .takers = Takers::Listed},
        {.option = Option::Find,
         .name = QStringLiteral("find"),
         .valueName = QStringLiteral("TEXT"),
         .help = QStringLiteral("flvpicker.replace: the text to find."),
         .takers = Takers::Listed},
        {.option = Option::ReplaceWith,
         .name = QStringLiteral("replace-with"),
         .valueName = QStringLiteral("TEXT"),
         .help = QStringLiteral("flvpicker.replace: what to put in its place."),
         .takers = Takers::Listed},
        {.option = Option::FrontMarker,
         .name = QStringLiteral("front-marker"),
         .valueName = QStringLiteral("TEXT"),
         .help = QStringLiteral("clipharvest.trim-front/-both: the front marker."),
         .takers = Takers::Listed},
        {.option = Option::Removal,
         .name = QStringLiteral("removal"),
         .valueName = QStringLiteral("TEXT"),
         .help = QStringLiteral("clipharvest.trim-back/-both: the text to remove."),
         .takers = Takers::Listed},
        {.option = Option::Lf,
         .name = QStringLiteral("lf"),
         .help = QStringLiteral("Write LF line ends instead of the box's own.")},
        {.option = Option::Format,
         .name = QStringLiteral("format"),
         .valueName = QStringLiteral("FORMAT"),
         .help = QStringLiteral("text (the default) or jsonl."),
         .defaultValue = QStringLiteral("text")},
        {.option = Option::Config,
         .name = QStringLiteral("config"),
         .valueName = QStringLiteral("FILE"),
         .help = QStringLiteral("Read the program's settings from FILE.")},
        {.option = Option::Set,
         .name = QStringLiteral("set"),
         .valueName = QStringLiteral("group/key=value"),
         .help = QStringLiteral("Give one setting a value for this run (repeatable).")},
        {.option = Option::Connections,
         .name = QStringLiteral("connections"),
         .valueName = QStringLiteral("N"),
         .help = rangeHelp(connections + QStringLiteral(": pages in flight at once, %1 to %2."), Net::kMinConnections,
                           Net::kMaxConnections),
         .low = Net::kMinConnections,
         .high = Net::kMaxConnections,
         .setting = connections},
        {.option = Option::Retries,
         .name = QStringLiteral("retries"),
         .valueName = QStringLiteral("N"),
         .help = rangeHelp(retries + QStringLiteral(": retries of a transport failure, %1 to %2."), Net::kMinRetries,
                           Net::kMaxRetries),
         .low = Net::kMinRetries,
         .high = Net::kMaxRetries,
         .setting = retries},
        {.option = Option::Pause,
         .name = QStringLiteral("pause"),
         .valueName = QStringLiteral("MS"),
         .help = pause + QStringLiteral(": least milliseconds between two requests to a host."),
         .low = Net::kMinPauseMs,
         .high = Net::kMaxPauseMs,
         .setting = pause},
        {.option = Option::Timeout,
         .name = QStringLiteral("timeout"),
         .valueName = QStringLiteral("SECONDS"),
         .help = QStringLiteral("A request that connects or sends nothing for SECONDS fails, and "
                                "none takes longer than twice that (default 60)."),
         .low = 1,
         .high = 3600},
        {.option = Option::UserAgent,
         .name = QStringLiteral("user-agent"),
         .valueName = QStringLiteral("TEXT"),
         .help = userAgent
             + QStringLiteral(": the User-Agent header to send (default: none; "
                              "flvpicker its own)."),
         .setting = userAgent},
        {.option = Option::Proxy,
         .name = QStringLiteral("proxy"),
         .valueName = QStringLiteral("URL"),
         .help = proxy
             + QStringLiteral(": the proxy to fetch through (default: the environment's; "
                              "flvpicker none)."),
         .setting = proxy},
        {.option = Option::Output,
         .name = QStringLiteral("output"),
         .shortName = QStringLiteral("o"),
         .valueName = QStringLiteral("FILE"),
         .help = QStringLiteral("Write to FILE, replacing it only when the status is 0 or 3.")},
        {.option = Option::Archive,
         .name = QStringLiteral("archive"),
         .valueName = QStringLiteral("FILE"),
         .help = QStringLiteral("Write only episode lines whose value FILE does not hold yet, then add "
                                "their values to FILE.")},
        {.option = Option::BatchFile,
         .name = QStringLiteral("batch-file"),
         .shortName = QStringLiteral("a"),
         .valueName = QStringLiteral("FILE"),
         .help = QStringLiteral("Collect every address in FILE, one a line (# comments; - is "
                                "standard input).")},
        {.option = Option::Verbose,
         .name = QStringLiteral("verbose"),
         .shortName = QStringLiteral("v"),
         .help = QStringLiteral("Each request's address, status and time on standard error.")},
        {.option = Option::Quiet,
         .name = QStringLiteral("quiet"),
         .shortName = QStringLiteral("q"),
         .help = QStringLiteral("No progress line and no summary line.")},
        {.option = Option::Sites,
         .name = QStringLiteral("sites"),
         .valueName = QStringLiteral("FILE"),
         .help = QStringLiteral("Read the rule sites (site.NAME) from FILE instead of\n"
                                "~/.config/episodelines/sites.ini.")},
        {.option = Option::Explain,
         .name = QStringLiteral("explain"),
         .help = QStringLiteral("site.NAME: show each step of the rule on standard error."),
         .takers = Takers::Listed},
    };
}

}  // namespace

const QList<OptionSpec> &optionTable()
{
    // Built on the first call and kept until the program ends, so references to the table and its
    // rows stay valid. The language makes this first build happen once even if threads race for
    // it.
    static const QList<OptionSpec> table = [] {
        // The check compares each row with its position: row 8 must be Option::Segments. Q_ASSERT
        // is active in debug builds only; elsewhere a misplaced row would silently give one option
        // the name, range and value of another.
        QList<OptionSpec> rows = makeTable();
        // Option's values index the table.
        for (qsizetype i = 0; i < rows.size(); ++i)
            Q_ASSERT(rows.at(i).option == Option(i));
        return rows;
    }();
    return table;
}

const OptionSpec &optionSpec(Option option)
{
    // The enumerator is used directly as the index, without a search: Option::Pages is 4 and reads
    // the fifth row.
    return optionTable().at(qsizetype(option));
}

QString longFlag(Option option)
{
    return QStringLiteral("--") + optionSpec(option).name;
}

QString shortFlag(Option option)
{
    const OptionSpec &s = optionSpec(option);
    // Output gives "-o"; Pages has no one-letter name and gives "--pages".
    return s.shortName.isEmpty() ? longFlag(option) : QStringLiteral("-") + s.shortName;
}

// Needs the table only, not the arguments. --help and --version are added as ordinary options, so
// Qt does not act on them itself and the caller has to ask isSet().
CommandLine::CommandLine()
{
    m_parser.setApplicationDescription(
        QStringLiteral("Runs one collector or list tool of flvpicker, clipharvest or reelgather and writes\n"
                       "the text its window command leaves in its box. --list names them all."));
    // Appending in table order is what lets isSet(), value() and values() find an option in
    // m_options by its number.
    for (const OptionSpec &s : optionTable()) {
        QStringList names;
        // An empty string is no valid option name for Qt, so it is added only when there is one.
        // The short name comes first and is therefore printed first in the help.
        if (!s.shortName.isEmpty())
            names << s.shortName;
        names << s.name;
        // An empty valueName makes the option a switch; any other makes the parser demand a value.
        // A default, such as "text" for --format, is returned by value() but does not make isSet()
        // true.
        m_options.append(QCommandLineOption(names, s.help, s.valueName, s.defaultValue));
    }
    m_parser.addOptions(m_options);
    // Positional arguments are declared for the help text only. Qt does not check how many are
    // given, so a missing name or a surplus word passes parse().
    m_parser.addPositionalArgument(QStringLiteral("name"),
                                   QStringLiteral("The collector or tool, e.g. clipharvest.56."));
    // The third argument is how the usage line shows it; the brackets mark the address as optional
    // there.
    m_parser.addPositionalArgument(QStringLiteral("address"), QStringLiteral("The address, for collectors."),
                                   QStringLiteral("[address]"));
}

// The first element of arguments must be the program's name, since Qt skips it.
// QCommandLineParser::parse() is used rather than process(), which would print the error and end
// the program itself; here the caller gets the message and picks the exit status.
std::optional<BadInput> CommandLine::parse(const QStringList &arguments)
{
    if (m_parser.parse(arguments))
        return std::nullopt;
    return BadInput{m_parser.errorText()};
}

bool CommandLine::isSet(Option option) const
{
    // True only when the option was given; a default value does not count.
    return m_parser.isSet(m_options.at(qsizetype(option)));
}

QString CommandLine::value(Option option) const
{
    // When an option is repeated the last value wins. One that was not given yields its default,
    // or an empty string if it has none, so isSet() is needed to tell an empty value from no
    // value.
    return m_parser.value(m_options.at(qsizetype(option)));
}

QStringList CommandLine::values(Option option) const
{
    // Keeps every occurrence in the order typed, which a repeatable option such as --set needs.
    return m_parser.values(m_options.at(qsizetype(option)));
}

QStringList CommandLine::positional() const
{
    // The words that are neither options nor their values, in the order typed and without the
    // program's name.
    return m_parser.positionalArguments();
}

// Needs a living QCoreApplication, because both Qt's usage line and the name looked up below come
// from its arguments.
QString CommandLine::helpText() const
{
    // The usage line names the program as a user types it, not the path it was
    // started from.
    QString help = m_parser.helpText();
    const QString started = QCoreApplication::arguments().constFirst();
    // Only a match in the first line, the usage line, is replaced: started as "./episodelines",
    // "Usage: ./episodelines [options]" becomes "Usage: episodelines [options]". A match further
    // down belongs to a description and stays, and when there is no match the text is left as it
    // is.
    if (const qsizetype at = help.indexOf(started); at >= 0 && at < help.indexOf(u'\n'))
        help.replace(at, started.size(), QStringLiteral("episodelines"));
    // The examples begin with a line break of their own, which sets them apart from the option
    // list.
    return help + QLatin1String(kExamples);
}

// Meant for options whose row has a range. With the default range of 0 to -1 no number passes the
// test, so every value would be refused. bad must not be null; it is written only on failure.
std::optional<int> CommandLine::number(Option option, BadInput *bad) const
{
    const OptionSpec &s = optionSpec(option);
    bool ok = false;
    // Spaces around the number are accepted. toInt() reports failure for empty text, for "3.5" and
    // for a number too large for int, and returns 0 then, so ok has to be tested along with the
    // range.
    const int v = value(option).trimmed().toInt(&ok);
    if (!ok || v < s.low || v > s.high) {
        // For --segments 9 this reads: --segments wants a whole number from 2 to 6, not "9". The
        // user's text is filled in last, so that a "%2" inside it is not taken for a place to
        // fill, and it is quoted untrimmed, as typed.
        bad->problem = QStringLiteral("%1 wants a whole number from %2 to %3, not \"%4\"")
                           .arg(longFlag(option))
                           .arg(s.low)
                           .arg(s.high)
                           .arg(value(option));
        return std::nullopt;
    }
    return v;
}

// An empty list makes every given option of this kind count as beyond.
std::optional<Option> CommandLine::firstListedBeyond(const QList<Option> &taken) const
{
    // The walk follows the table, not the command line: with only Pages taken, "--reverse
    // --titles" reports Titles, which has the earlier row.
    for (const OptionSpec &s : optionTable())
        if (s.takers == Takers::Listed && isSet(s.option) && !taken.contains(s.option))
            return s.option;
    return std::nullopt;
}

}  // namespace episodelines
