#pragma once
// One command of the command-line collector: what it matches in which program's
// window, what it reads, which box it writes, and the function that runs it over
// that program's core.

#include "episodelines/options.h"
#include "episodelines/output.h"
#include "collect/outcome.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>

namespace episodelines {

class FetchLog;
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
    QString address;  // the address (Input::Address)
    QString input;    // standard input, decoded (Input::StandardInput)
    QString pages;    // --pages, as typed: the window's page-count box
    bool reverse = false;
    QString box;          // the role to write; empty: the first box
    int segments = 0;     // --segments
    QString remove;       // --delete
    QString find;         // --find
    QString replaceWith;  // --replace-with
    QString frontMarker;  // --front-marker
    QString removal;      // --removal
};

// What a run came to.
struct Result {
    QString text;  // the text the box holds at the end
    // The run's episode lines, whose failure lines make the outcome whichever box is
    // written; null: the text above.
    QString lines;
    collect::Outcome outcome = collect::Outcome::Done;
    collect::Messages messages;  // in the window's own words
    bool badInput = false;       // the core refused the input itself (a marker missing...)
    // Episodes whose lines the written box leaves out (reelgather's real-address box
    // has none for an episode page without an address): the pages, in order.
    QStringList leftOut;
    // The messages above already say why the status is not 0, naming the command.
    bool saidWhy = false;
};

// The text the written box holds so far. A box that only grows at its end is handed
// on piece by piece: its lines are written as they become final, and the text is never
// copied whole while it grows. A box that changes otherwise is set whole and written
// at the end. The main thread also writes this text for a stopped run whose core does
// not come back in time (the engine abandons a waiting fetch, but a core may be busy
// without fetching).
class Gathered {
public:
    void append(const QString &piece)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_text += piece;
        if (m_writer && m_grows)
            m_writer->write(m_text, false);
    }
    void set(const QString &text)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_text = text;
        m_view = nullptr;
        m_grows = false;
    }
    // The box is made from lines that grow at their end: the lines gain piece, and
    // the box's text is view of them, made only when it is asked for.
    void setView(const QString &piece, std::function<QString(const QString &)> view)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_text += piece;
        m_view = std::move(view);
        m_grows = false;
    }
    QString text() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_view ? m_view(m_text) : m_text;
    }
    // Where the lines of a growing box go as they become final; null: nowhere before
    // the end (a reversed order, a box that is replaced).
    void streamTo(BoxWriter *writer)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_writer = writer;
    }

private:
    mutable std::mutex m_mutex;
    QString m_text;
    std::function<QString(const QString &)> m_view;
    BoxWriter *m_writer = nullptr;
    bool m_grows = true;
};

// What a run may use while it runs.
struct Context {
    RunFetcher &fetcher;
    Progress &progress;
    FetchLog &log;
    Gathered &gathered;
    bool stopped() const;  // a stop signal came, or the output failed
};

struct Command {
    QString name;     // "clipharvest.56"
    QString program;  // "clipharvest": also the settings file it reads
    QString tab;      // the window's tab or site choice
    QString caption;  // the button
    Input input = Input::Address;
    QList<Box> boxes;
    QList<Option> options;     // the options of Takers::Listed the command takes
    QStringList failureMarks;  // a line starting with one of these is a failure line
    // Whether the command fetches: only then are failure lines its own (a list tool
    // merely carries the lines it was given).
    bool fetches = true;
    // The marker tables the command's core reads, as --markers names them.
    QStringList markerTables;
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

// The --box role that writes a window box of the program: empty for a box that is
// some command's first (written without --box); nullopt for a box no command writes.
std::optional<QString> roleOfBox(const QString &program, const QString &control);

// The outcome of a run that wrote these lines: failure lines make it DoneWithFailures.
collect::Outcome outcomeOfLines(const Command &command, const QString &text);

}  // namespace episodelines
