#include "episodelines/streams.h"

#include "episodelines/output.h"
#include "episodelines/shell.h"
#include "episodelines/signals.h"
#include "episodelines/terminal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace episodelines {

namespace {

std::mutex g_outputMutex;
QString g_outputFault;

}  // namespace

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

int refuse(const BadInput &bad)
{
    say(QStringLiteral("episodelines: ") + bad.problem);
    return ExitBadInput;
}

QString outputFault()
{
    const std::lock_guard<std::mutex> lock(g_outputMutex);
    return g_outputFault;
}

// A full disk, the file-size limit or a closed stream stops the run, which then says
// so and exits with status 2.
bool writeOut(const QByteArray &bytes)
{
    if (!outputFault().isEmpty())
        return false;
    errno = 0;
    const bool whole = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())
        && std::fflush(stdout) == 0;
    if (whole)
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

int cannotWrite()
{
    say(QStringLiteral("episodelines: cannot write %1: ").arg(shell::outputName()) + outputFault());
    return ExitNotCompleted;
}

int written(const QByteArray &bytes)
{
    return writeOut(bytes) ? ExitDone : cannotWrite();
}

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

}  // namespace episodelines
