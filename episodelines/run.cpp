#include "episodelines/run.h"

#include "episodelines/fetching.h"
#include "episodelines/markers.h"
#include "episodelines/progress.h"
#include "episodelines/shell.h"
#include "episodelines/signals.h"
#include "episodelines/streams.h"
#include "episodelines/terminal.h"
#include "webreq/engine.h"

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace episodelines {

namespace {

// How long a stopped run may take to come back before what it gathered is written
// without it: as long as a window may take to close.
constexpr qint64 kStopGraceMs = 2000;

// What the runs of one command line collected, for the summary line.
struct Tally {
    qsizetype episodes = 0;
    qsizetype failureLines = 0;
};

// Whether the lines hold one episode line: a line, not empty, that is no failure line.
bool hasEpisodeLine(const Command &command, const QString &lines)
{
    const QStringList all = boxLines(lines);
    return std::any_of(all.cbegin(), all.cend(),
                       [&command](const QString &l) { return !l.isEmpty() && !command.isFailureLine(l); });
}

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

// The command's run over args, on a thread of its own so that a stop is kept even
// where a core is busy without fetching: the engine abandons a waiting fetch through
// the wait hook, but a core that does not come back in time is not waited for; then
// what it gathered is written and the process ends here.
Result runWatched(const Command &command, const Arguments &args, Context &ctx, Progress &progress, BoxWriter &out)
{
    Result result;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread worker([&] {
        Result r;
        try {
            // The engines wait through webreq's wait hook; it abandons the fetch
            // under way once a stop came.
            webreq::ScopedWaitHook hook([] { return !stopping(); });
            r = command.run(args, ctx);
        } catch (...) {
            r.outcome = collect::Outcome::BrokeOff;
            r.messages.add(QStringLiteral("episodelines: the run failed part-way"));
            r.text = ctx.gathered.text();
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
            out.write(ctx.gathered.text(), true);
            // The worker is still busy; ending the process is the only way out.
            const bool whole = outputFault().isEmpty();
            std::_Exit(shell::finish(whole ? exitStatusForSignal(stopSignal()) : cannotWrite(), whole, say));
        }
    }
    worker.join();
    progress.finish();
    return result;
}

// A run that collected no episode line: status 4, and the likeliest reason said.
int foundNothing(const Command &command, const Arguments &args, const FetchLog &log)
{
    const QString name = command.name + QStringLiteral(": ");
    const QString input = command.input == Input::Address ? args.address : QStringLiteral("standard input");
    QList<QByteArray> pages;
    for (const FetchLog::Page &page : log.pages())
        pages.append(page.body);
    QStringList addresses = log.addresses();
    if (command.input == Input::Address)
        addresses.prepend(args.address);
    const std::optional<MarkerMiss> miss = log.failures() == 0 && !pages.isEmpty()
        ? firstMissingMarker(markerTablesNamed(command.name), pages, addresses)
        : std::nullopt;
    if (!log.firstFailure().isEmpty())
        say(name + QStringLiteral("found no episode; cannot fetch ") + log.firstFailure());
    else if (miss)
        say(name + QStringLiteral("no \"%1\" (%2) on page 1 of %3").arg(miss->value, miss->where, input));
    else if (log.addresses().isEmpty())
        say(name + QStringLiteral("found no episode in %1: it names nothing to fetch").arg(input));
    else
        say(name + QStringLiteral("found no episode in %1").arg(input));
    return ExitFoundNothing;
}

// The status of a run that came back with this result, said why it is not 0.
int statusOf(const Command &command, const Arguments &args, const Result &result, const FetchLog &log, Tally &tally)
{
    for (const QString &m : result.messages.texts)
        say(m);
    const QString name = command.name + QStringLiteral(": ");
    const QString input = command.input == Input::Address ? args.address : QStringLiteral("standard input");
    // The core's message above is in the window's words; this line names the command.
    if (result.badInput) {
        say(name + QStringLiteral("cannot collect from %1").arg(input));
        return ExitBadInput;
    }
    if (result.saidWhy)
        return exitStatus(result.outcome);

    const QString lines = result.lines.isNull() ? result.text : result.lines;
    count(command, lines, tally);
    const int status = exitStatus(collect::worse(result.outcome, outcomeOfLines(command, lines)));
    // A run that collected no episode line has not succeeded, whatever its pages said.
    if (status == ExitDone && command.fetches && !hasEpisodeLine(command, lines))
        return foundNothing(command, args, log);
    if (status == ExitDone && !result.leftOut.isEmpty()) {
        say(name
            + QStringLiteral("%1 episode(s) left out, their pages gave no address: %2")
                  .arg(result.leftOut.size())
                  .arg(result.leftOut.join(u' ')));
        return ExitFailureLines;
    }
    if (status == ExitFailureLines) {
        const QStringList all = boxLines(lines);
        const qsizetype failures = std::count_if(all.cbegin(), all.cend(),
                                                 [&command](const QString &l) { return command.isFailureLine(l); });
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
    const Result result = runWatched(*command, args, ctx, progress, out);

    out.write(result.text, true);
    if (!outputFault().isEmpty())
        return cannotWrite();
    if (const int sig = stopSignal())
        return exitStatusForSignal(sig);
    return statusOf(*command, args, result, log, tally);
}

}  // namespace

std::optional<BadInput> readShellOptions(const CommandLine &line, const Command &command, const QString &address,
                                         QStringList *addresses)
{
    if (line.isSet(Option::BatchFile)) {
        const QString batchFlag = shortFlag(Option::BatchFile);
        const QString file = line.value(Option::BatchFile);
        if (command.input != Input::Address)
            return BadInput{QStringLiteral("%1 reads standard input; %2 gives addresses").arg(command.name, batchFlag)};
        BadInput bad;
        const std::optional<QStringList> batch = shell::readBatchFile(file, &bad);
        if (!batch)
            return bad;
        for (const QString &a : *batch)
            if (!webreq::isFetchable(a))
                return BadInput{QStringLiteral("%1 %2: not an http or https address: %3").arg(batchFlag, file, a)};
        if (!address.isEmpty())
            addresses->append(address);
        addresses->append(*batch);
        if (addresses->isEmpty())
            return BadInput{QStringLiteral("%1 %2 names no address").arg(batchFlag, file)};
    } else {
        addresses->append(address);
    }
    if (line.isSet(Option::Archive)) {
        if (!command.fetches)
            return BadInput{QStringLiteral("%1 collects nothing; %2 is for collectors")
                                .arg(command.name, longFlag(Option::Archive))};
        if (std::optional<BadInput> bad = shell::openArchive(line.value(Option::Archive)))
            return bad;
    }
    if (line.isSet(Option::Timeout)) {
        BadInput bad;
        const std::optional<int> seconds = line.number(Option::Timeout, &bad);
        if (!seconds)
            return bad;
        webreq::Limits limits = webreq::limits();
        limits.connectTimeout = limits.idleTimeout = std::chrono::seconds(*seconds);
        limits.totalTimeout = std::chrono::seconds(2 * *seconds);
        webreq::setLimits(limits);
    }
    if (line.isSet(Option::Verbose))
        setReplyObserver([](const QString &a, const webreq::Reply &reply, std::chrono::milliseconds took) {
            say(QStringLiteral("episodelines: ") + replyLine(a, reply, took));
        });
    return std::nullopt;
}

int runAll(const CommandLine &line, const RunSetup &setup, Arguments args, const QStringList &addresses)
{
    const auto end = [](int status) { return shell::finish(status, outputFault().isEmpty(), say); };
    if (line.isSet(Option::Output)) {
        if (const std::optional<BadInput> bad = shell::openOutputFile(line.value(Option::Output)))
            return refuse(*bad);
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

}  // namespace episodelines
