// episodelines: the collectors and list tools of flvpicker, clipharvest and
// reelgather from the command line. Each command runs the same core code as the
// window command it names and writes the text that command leaves in its box.

#include "episodelines/command.h"
#include "episodelines/listings.h"
#include "episodelines/options.h"
#include "episodelines/run.h"
#include "episodelines/settings.h"
#include "episodelines/signals.h"
#include "episodelines/site_commands.h"
#include "episodelines/streams.h"
#include "episodelines/terminal.h"
#include "webreq/engine.h"

#include <QCoreApplication>

#include <optional>

using namespace episodelines;

namespace {

// The command the first word names, built in or a rule site, in *command.
std::optional<BadInput> chooseCommand(const CommandLine &line, std::optional<Command> *command)
{
    const QStringList positional = line.positional();
    if (positional.isEmpty())
        return BadInput{QStringLiteral("no collector named; %1 names them, %2 shows usage")
                            .arg(longFlag(Option::List), longFlag(Option::Help))};
    if (const Command *builtIn = findCommand(positional.first())) {
        *command = *builtIn;
    } else if (isSiteName(positional.first())) {
        QString problem;
        *command = siteCommand(positional.first(), line.value(Option::Sites), line.isSet(Option::Explain), &problem);
        if (!*command)
            return BadInput{problem};
    }
    if (!*command)
        return BadInput{
            QStringLiteral("unknown name \"%1\"; %2 names them").arg(positional.first(), longFlag(Option::List))};
    // Options of other commands are refused rather than ignored: a run that silently
    // did something else than asked is worse than none.
    if (const std::optional<Option> o = line.firstListedBeyond((*command)->options))
        return BadInput{QStringLiteral("%1 takes no %2").arg((*command)->name, longFlag(*o))};
    return std::nullopt;
}

// What the command line gives the command, in *args: the box, the address, the list
// tools' texts, the page and segment counts.
std::optional<BadInput> readArguments(const CommandLine &line, const Command &command, Arguments *args)
{
    args->box = line.value(Option::Box);
    if (line.isSet(Option::Titles))
        args->box = QStringLiteral("titles");
    if (!args->box.isEmpty() && !command.box(args->box))
        return BadInput{QStringLiteral("%1 has no box \"%2\"; %3 names its boxes")
                            .arg(command.name, args->box, longFlag(Option::List))};
    const QStringList positional = line.positional();
    const bool takesAddress = command.input == Input::Address;
    if (takesAddress) {
        if (positional.size() < 2 && !line.isSet(Option::BatchFile))
            return BadInput{QStringLiteral("%1 needs an address").arg(command.name)};
        args->address = positional.value(1);
        if (positional.size() >= 2 && !webreq::isFetchable(args->address))
            return BadInput{QStringLiteral("not an http or https address: %1").arg(args->address)};
    }
    if (positional.size() > (takesAddress ? 2 : 1))
        return BadInput{
            QStringLiteral("%1 takes %2; unexpected \"%3\"")
                .arg(command.name,
                     takesAddress ? QStringLiteral("one address") : QStringLiteral("its text on standard input"),
                     positional.last())};

    args->pages = line.value(Option::Pages);
    args->reverse = line.isSet(Option::Reverse);
    args->remove = line.value(Option::Delete);
    args->find = line.value(Option::Find);
    args->replaceWith = line.value(Option::ReplaceWith);
    args->frontMarker = line.value(Option::FrontMarker);
    args->removal = line.value(Option::Removal);
    if (command.options.contains(Option::Segments)) {
        const OptionSpec &segments = optionSpec(Option::Segments);
        if (!line.isSet(Option::Segments))
            return BadInput{QStringLiteral("%1 needs %2 %3 (%4 to %5)")
                                .arg(command.name, longFlag(Option::Segments), segments.valueName)
                                .arg(segments.low)
                                .arg(segments.high)};
        BadInput bad;
        const std::optional<int> n = line.number(Option::Segments, &bad);
        if (!n)
            return bad;
        args->segments = *n;
    }
    return std::nullopt;
}

std::optional<BadInput> readFormat(const CommandLine &line, Format *format)
{
    const QString value = line.value(Option::Format);
    if (value == QStringLiteral("jsonl"))
        *format = Format::Jsonl;
    else if (value == QStringLiteral("text"))
        *format = Format::Text;
    else
        return BadInput{QStringLiteral("%1 is text or jsonl, not \"%2\"").arg(longFlag(Option::Format), value)};
    return std::nullopt;
}

// A list tool's or 生成 step's lines, from standard input, in args->input.
std::optional<BadInput> readStandardInput(const terminal::ClosedStreams &closed, const Command &command,
                                          Arguments *args)
{
    if (command.input != Input::StandardInput)
        return std::nullopt;
    QString fault = QStringLiteral("it is closed");
    const std::optional<QByteArray> input = closed.input ? std::nullopt : readInput(&fault);
    if (!input)
        return BadInput{QStringLiteral("cannot read standard input: ") + fault};
    args->input = boxTextOfInput(QString::fromUtf8(*input));
    return std::nullopt;
}

}  // namespace

int main(int argc, char *argv[])
{
    // Before anything opens a file that could take a closed stream's number.
    const terminal::ClosedStreams closed = terminal::guardClosedStreams();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("episodelines"));
    terminal::setBinaryStdout();

    CommandLine line;
    if (const std::optional<BadInput> bad = line.parse(QCoreApplication::arguments()))
        return refuse(*bad);
    if (const std::optional<int> answered = answerListing(line))
        return *answered;

    std::optional<Command> command;
    if (const std::optional<BadInput> bad = chooseCommand(line, &command))
        return refuse(*bad);
    Arguments args;
    if (const std::optional<BadInput> bad = readArguments(line, *command, &args))
        return refuse(*bad);
    RunSetup setup{&*command, Format::Text, line.isSet(Option::Lf), line.isSet(Option::Quiet)};
    if (const std::optional<BadInput> bad = readFormat(line, &setup.format))
        return refuse(*bad);
    if (const std::optional<BadInput> bad = applySettings(line, command->program))
        return refuse(*bad);
    if (const std::optional<BadInput> bad = readStandardInput(closed, *command, &args))
        return refuse(*bad);
    QStringList addresses;
    if (const std::optional<BadInput> bad = readShellOptions(line, *command, args.address, &addresses))
        return refuse(*bad);
    // A run whose lines could go nowhere fetches nothing.
    if (closed.output && !line.isSet(Option::Output)) {
        say(QStringLiteral("episodelines: cannot write standard output: it is closed"));
        return ExitNotCompleted;
    }

    installStopHandlers();
    return runAll(line, setup, args, addresses);
}
