/*
 * Joins the command lists of the three programs into one table and answers lookups on it: a
 * command by its name, the role of a program's box, and the outcome that a command's finished text
 * stands for.
 */
#include "episodelines/command.h"

#include "episodelines/signals.h"

namespace episodelines {

bool Context::stopped() const
{
    return stopping();
}

QList<Command> allCommands()
{
    static const QList<Command> all = flvpickerCommands() + clipharvestCommands() + reelgatherCommands();
    return all;
}

const Command *findCommand(const QString &name)
{
    // The copy is static because callers get a pointer into it; allCommands() returns by value,
    // and a pointer into that temporary would dangle.
    static const QList<Command> all = allCommands();
    for (const Command &c : all)
        if (c.name == name)
            return &c;
    return nullptr;
}

std::optional<QString> roleOfBox(const QString &program, const QString &control)
{
    std::optional<QString> role;
    for (const Command &c : allCommands()) {
        if (c.program != program)
            continue;
        for (qsizetype i = 0; i < c.boxes.size(); ++i) {
            if (c.boxes.at(i).control != control)
                continue;
            // A command's first box answers with an empty role, at once and ahead of any role
            // noted earlier. Otherwise the first role found is kept, and nullopt means no command
            // of the program has this control.
            if (i == 0)
                return QString();
            if (!role)
                role = c.boxes.at(i).role;
        }
    }
    return role;
}

collect::Outcome outcomeOfLines(const Command &command, const QString &text)
{
    if (!command.fetches || command.failureMarks.isEmpty())
        return collect::Outcome::Done;
    QString normal = text;
    // The pair goes first, so that "a\r\nb" becomes two lines and not three.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (const QString &line : normal.split(u'\n'))
        if (command.isFailureLine(line))
            return collect::Outcome::DoneWithFailures;
    return collect::Outcome::Done;
}

}  // namespace episodelines
