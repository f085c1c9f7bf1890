/*
 * Starts a program with its standard output on a pipe, collects that output as lines under one
 * overall deadline, then reaps the child for its exit status and peak memory. runChild fills a
 * ChildRun, noting when the first marked line arrived; value and number then look up "KEY value"
 * lines in it. Failures are reported through the problem text, and ok is set only when that text
 * stays empty.
 */
#include "childrun.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

extern char **environ;

namespace bench {

QByteArray ChildRun::value(const QByteArray &key) const
{
    // The space belongs to the prefix, so that the key "rss" does not match a line starting with
    // "rssPeak".
    const QByteArray prefix = key + ' ';
    for (const QByteArray &l : lines)
        if (l.startsWith(prefix))
            return l.mid(prefix.size()).trimmed();
    return {};
}

double ChildRun::number(const QByteArray &key) const
{
    bool isNumber = false;
    const double v = value(key).toDouble(&isNumber);
    // A missing key and a value that is not a number both give -1, so a real -1 cannot be told
    // apart from them.
    return isNumber ? v : -1;
}

ChildRun runChild(const QString &program, const QStringList &args, const QMap<QByteArray, QByteArray> &env,
                  const QByteArray &mark, int timeoutSeconds)
{
    ChildRun run;
    std::vector<std::string> argStore{program.toStdString()};
    for (const QString &a : args)
        argStore.push_back(a.toStdString());
    // Pointers are taken only once argStore is complete: a later push_back could move the strings
    // and leave them dangling. envStore and envp follow the same order.
    std::vector<char *> argv;
    for (std::string &a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char **e = environ; *e; ++e) {
        const QByteArray entry(*e);
        if (!env.contains(entry.left(entry.indexOf('='))))
            envStore.emplace_back(*e);
    }
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        envStore.push_back((it.key() + '=' + it.value()).toStdString());
    std::vector<char *> envp;
    for (std::string &e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0) {
        run.problem = QStringLiteral("no pipe");
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argStore[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    // The parent's write end is closed right after this; while it stayed open, read would never
    // report the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        run.problem = QStringLiteral("cannot start ") + program;
        return run;
    }

    QByteArray pending;
    bool timedOut = false;
    for (;;) {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // Recomputed on each round, so the timeout covers the whole run and not each wait: with
        // 600 s allowed and 2.5 s gone, poll may wait 597500 ms.
        const int left
            = int(timeoutSeconds * 1000 - std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
        if (left <= 0) {
            timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char buf[4096];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0)
            break;
        const auto now = std::chrono::steady_clock::now();
        pending.append(buf, n);
        qsizetype nl;
        // A read can end in mid-line: "a\nb" yields the line "a" and keeps "b" until more arrives.
        // What is left at the end becomes the last line.
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(nl);
            pending.remove(0, nl + 1);
            if (!mark.isEmpty() && run.markSeconds < 0 && line.startsWith(mark))
                run.markSeconds = std::chrono::duration<double>(now - start).count();
            run.lines.append(line);
        }
    }
    ::close(out[0]);
    if (!pending.isEmpty())
        run.lines.append(pending);

    int status = 0;
    rusage usage{};
    // A killed child is waited for as well, otherwise it would remain as a zombie and its memory
    // figure would be lost.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {}
    run.maxRssKb = usage.ru_maxrss;
    // Tested first, because the SIGKILL sent at the deadline would otherwise be reported as an
    // ordinary death by signal.
    if (timedOut)
        run.problem = QStringLiteral("timed out");
    else if (!WIFEXITED(status))
        run.problem = QStringLiteral("killed by signal %1").arg(WIFSIGNALED(status) ? WTERMSIG(status) : -1);
    else if (WEXITSTATUS(status) != 0)
        run.problem = QStringLiteral("exit status %1").arg(WEXITSTATUS(status));
    run.ok = run.problem.isEmpty();
    return run;
}

}  // namespace bench
