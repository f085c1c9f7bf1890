#include "episodelines/terminal.h"

#include <cstdio>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#elif defined(__unix__) || defined(__APPLE__)
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#define EPISODELINES_POSIX 1
#endif

namespace episodelines::terminal {

bool stderrIsTerminal()
{
#if defined(_WIN32)
    return _isatty(_fileno(stderr)) != 0;
#elif defined(EPISODELINES_POSIX)
    return isatty(STDERR_FILENO) == 1;
#else
    return false;
#endif
}

bool stdoutIsTerminal()
{
#if defined(_WIN32)
    return _isatty(_fileno(stdout)) != 0;
#elif defined(EPISODELINES_POSIX)
    return isatty(STDOUT_FILENO) == 1;
#else
    return false;
#endif
}

void setBinaryStdout()
{
#if defined(_WIN32)
    if (_setmode(_fileno(stdout), _O_BINARY) == -1)
        std::perror("episodelines: standard output");
#endif
}

#if defined(EPISODELINES_POSIX)
namespace {

bool isClosed(int fd)
{
    return fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

// A placeholder opened the other way round: reading a write-only descriptor or
// writing a read-only one fails with EBADF, as on a closed stream.
bool holdPlace(int fd, int flags)
{
    const int placeholder = open("/dev/null", flags | O_CLOEXEC);
    if (placeholder == -1)
        return false;
    if (placeholder == fd)
        return true;
    const bool moved = dup2(placeholder, fd) == fd;
    return close(placeholder) == 0 && moved;
}

}  // namespace
#endif

ClosedStreams guardClosedStreams()
{
    ClosedStreams closed;
#if defined(EPISODELINES_POSIX)
    // In the order of the numbers, so that each placeholder lands on its own.
    closed.input = isClosed(STDIN_FILENO) && holdPlace(STDIN_FILENO, O_WRONLY);
    closed.output = isClosed(STDOUT_FILENO) && holdPlace(STDOUT_FILENO, O_RDONLY);
    closed.errors = isClosed(STDERR_FILENO) && holdPlace(STDERR_FILENO, O_WRONLY);
#endif
    return closed;
}

bool readerGone()
{
#if defined(EPISODELINES_POSIX)
    pollfd out{STDOUT_FILENO, 0, 0};
    // A pipe whose read end is closed reports POLLERR at once; anything else (a file,
    // a terminal, a pipe still read) reports nothing.
    return poll(&out, 1, 0) == 1 && (out.revents & POLLERR) != 0;
#else
    return false;
#endif
}

}  // namespace episodelines::terminal
