/*
 * Answers the options that print information instead of running a command. answerListing tests
 * them in a fixed order and returns the exit status of the first one set, so help wins over the
 * version, the list and the marker tables. With none set it returns nothing, and main goes on to
 * choose a command.
 */
#include "episodelines/listings.h"

#include "episodelines/command.h"
#include "episodelines/markers.h"
#include "episodelines/settings.h"
#include "episodelines/site_commands.h"
#include "episodelines/streams.h"

namespace episodelines {

namespace {

// One line per built-in command, its four fields parted by tabs: name, window place, input and
// boxes. A command with two boxes ends in, for example, "lines=Memo2 titles=Memo1".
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

// --markers: the table names, or one table as it is in force for this run.
int showMarkers(const CommandLine &line)
{
    const QString markers = longFlag(Option::Markers);
    // A command's options are refused rather than ignored, as with any command.
    if (const std::optional<Option> o = line.firstListedBeyond({}))
        return refuse(BadInput{QStringLiteral("%1 takes no %2").arg(markers, longFlag(*o))});
    const QStringList positional = line.positional();
    if (positional.isEmpty())
        return written(markerTableListing().toUtf8());
    if (positional.size() > 1)
        return refuse(
            BadInput{QStringLiteral("%1 takes one table name; unexpected \"%2\"").arg(markers, positional.last())});
    const QList<const settingsfile::MarkerSet *> sets = markerTablesNamed(positional.first());
    if (sets.isEmpty()) {
        // A command's name is looked up only after no table matched, to give a more fitting
        // message; both cases are refused.
        if (const Command *command = findCommand(positional.first()))
            return refuse(
                BadInput{QStringLiteral("%1 reads no marker table; %2 names them").arg(command->name, markers)});
        return refuse(
            BadInput{QStringLiteral("unknown marker table \"%1\"; %2 names them").arg(positional.first(), markers)});
    }
    // Must come before load() below, so that the tables are described with this run's settings
    // applied. The first table's program decides whose settings these are; the list is not empty
    // here.
    if (const std::optional<BadInput> bad = applySettings(line, sets.first()->program()))
        return refuse(*bad);
    // What the user pastes goes into an INI file: LF line ends, as the file has them.
    QString out;
    for (const settingsfile::MarkerSet *set : sets)
        out += set->load().describe();
    return written(out.toUtf8());
}

}  // namespace

std::optional<int> answerListing(const CommandLine &line)
{
    if (line.isSet(Option::Help))
        return written(line.helpText().toUtf8());
    if (line.isSet(Option::Version))
        return written(QByteArrayLiteral("episodelines " EPISODELINES_VERSION "\n"));
    if (line.isSet(Option::List))
        return written((listing() + siteListing(line.value(Option::Sites))).toUtf8());
    if (line.isSet(Option::Markers))
        return showMarkers(line);
    // Distinct from status 0, which is an answer: callers must test whether a value is present,
    // not whether it is zero.
    return std::nullopt;
}

}  // namespace episodelines
