#pragma once
// The options of episodelines, in one table: the parser is built from it, --help
// prints it (and the bash completion reads --help), and the checks of which command
// takes an option, of a number's range and of the settings an option stands for read
// it. No other place spells an option's name.

#include "episodelines/exitstatus.h"

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace episodelines {

// In the order --help lists them.
enum class Option {
    Help,
    Version,
    List,
    Markers,
    Pages,
    Titles,
    Reverse,
    Box,
    Segments,
    Delete,
    Find,
    ReplaceWith,
    FrontMarker,
    Removal,
    Lf,
    Format,
    Config,
    Set,
    Connections,
    Retries,
    Pause,
    Timeout,
    UserAgent,
    Proxy,
    Output,
    Archive,
    BatchFile,
    Verbose,
    Quiet,
    Sites,
    Explain,
};

// Which commands take an option.
enum class Takers {
    Every,   // any command, and the listings without one
    Listed,  // only a command whose Command::options holds it; --markers takes none of them
};

struct OptionSpec {
    Option option = Option::Help;
    QString name = {};       // the long name, without its dashes
    QString shortName = {};  // the one-letter name, or empty
    QString valueName = {};  // the value's name in --help ("FILE"), or empty for a switch
    QString help = {};
    Takers takers = Takers::Every;
    // A whole number from low to high; low > high: a value that is no number.
    int low = 0;
    int high = -1;
    // The setting the option gives for this run ("network/connections"), or empty.
    QString setting = {};
    QString defaultValue = {};

    bool isNumber() const { return low <= high; }
};

const QList<OptionSpec> &optionTable();
const OptionSpec &optionSpec(Option option);
// How a user types it: "--pages", or "-a" for one with a one-letter name.
QString longFlag(Option option);
QString shortFlag(Option option);

// The command line, read by the option table.
class CommandLine {
public:
    CommandLine();

    // The problem when the words are not options of the table.
    std::optional<BadInput> parse(const QStringList &arguments);

    bool isSet(Option option) const;
    QString value(Option option) const;
    QStringList values(Option option) const;
    QStringList positional() const;
    // --help's text, naming the program as a user types it, with examples and the
    // exit statuses after the options.
    QString helpText() const;

    // The option's value as a whole number within its range, or nothing and *bad
    // says why.
    std::optional<int> number(Option option, BadInput *bad) const;
    // The first option of Takers::Listed that was given but is not in `taken`.
    std::optional<Option> firstListedBeyond(const QList<Option> &taken) const;

private:
    QCommandLineParser m_parser;
    QList<QCommandLineOption> m_options;  // in the order of Option
};

}  // namespace episodelines
