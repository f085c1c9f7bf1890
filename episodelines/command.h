#pragma once
// One command of the command-line collector: what it matches in which program's
// window, what it reads, which box it writes, and the function that runs it over
// that program's core.

#include "webreq/outcome.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

namespace episodelines {

class Progress;
class RunFetcher;

enum class Input { Address, StandardInput };

// A box a command can write. The first box of a command is its default.
struct Box {
    QString role;     // what --box names: "lines", "titles", "count", "handoff"...
    QString control;  // the box in the window: "Memo2", "Text3"...
};

// What the command line gave a command. Texts the user did not give stay null.
struct Arguments {
    QString address;     // the address (Input::Address)
    QString input;       // standard input, decoded (Input::StandardInput)
    QString pages;       // --pages, as typed: the window's page-count box
    bool reverse = false;
    QString box;         // the role to write; empty: the first box
    int segments = 0;    // --segments
    QString remove;      // --delete
    QString find;        // --find
    QString replaceWith; // --replace-with
    QString frontMarker; // --front-marker
    QString removal;     // --removal
};

// What a run came to.
struct Result {
    QString text;  // the text the box holds at the end
    // The run's episode lines, whose failure lines make the outcome whichever box is
    // written; null: the text above.
    QString lines;
    webreq::Outcome outcome = webreq::Outcome::Done;
    webreq::Messages messages;  // in the window's own words
    bool badInput = false;      // the core refused the input itself (a marker missing...)
};

// The text the written box holds so far, for a stopped run whose core does not come
// back in time (the engine abandons a waiting fetch, but a core may be busy without
// fetching): the main thread then writes this.
class Gathered {
public:
    void set(const QString &text)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_text = text;
    }
    QString text() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_text;
    }

private:
    mutable std::mutex m_mutex;
    QString m_text;
};

// What a run may use while it runs.
struct Context {
    RunFetcher &fetcher;
    Progress &progress;
    Gathered &gathered;
    bool stopped() const;  // SIGINT or SIGTERM came
};

struct Command {
    QString name;     // "clipharvest.56"
    QString program;  // "clipharvest": also the settings file it reads
    QString tab;      // the window's tab or site choice
    QString caption;  // the button
    Input input = Input::Address;
    QList<Box> boxes;
    QStringList options;       // the command's own options, without their dashes
    QStringList failureMarks;  // a line starting with one of these is a failure line
    // Whether the command fetches: only then are failure lines its own (a list tool
    // merely carries the lines it was given).
    bool fetches = true;
    std::function<Result(const Arguments &, Context &)> run;

    const Box *box(const QString &role) const
    {
        if (role.isEmpty())
            return boxes.isEmpty() ? nullptr : &boxes.first();
        for (const Box &b : boxes)
            if (b.role == role)
                return &b;
        return nullptr;
    }
    bool isFailureLine(const QString &line) const
    {
        for (const QString &mark : failureMarks)
            if (line.startsWith(mark))
                return true;
        return false;
    }
};

// Each program's commands, in the order its window shows them.
QList<Command> flvpickerCommands();
QList<Command> clipharvestCommands();
QList<Command> reelgatherCommands();

QList<Command> allCommands();
const Command *findCommand(const QString &name);

// The outcome of a run that wrote these lines: failure lines make it DoneWithFailures.
webreq::Outcome outcomeOfLines(const Command &command, const QString &text);

}  // namespace episodelines
