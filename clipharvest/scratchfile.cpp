#include "clipharvest/scratchfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace clipharvest {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now, so that a failing close (a full disk, say) can be seen.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Anyone who may write into the folder could swap the file for a link between our
// steps, so only a folder of ours that nobody else may write into is used. Later
// steps go through the opened folder, never through its path again.
int openOwnFolder(const QString &dirPath)
{
    const QByteArray native = QFile::encodeName(dirPath);
    int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        QDir().mkpath(QFileInfo(dirPath).absolutePath());
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return -1;
        fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()
        || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// The file's identity when the bytes are in it, nullopt when it is no plain file of
// ours or cannot be written.
std::optional<struct stat> writeScratch(int dirFd, const QByteArray &name, const QByteArray &bytes)
{
    // O_NOFOLLOW: a link at the path fails instead of writing through to its target.
    // O_NONBLOCK: a FIFO at the path fails at once instead of waiting for a reader
    // (a plain file ignores the flag). The mode holds from the moment of creation.
    Descriptor fd(
        ::openat(dirFd, name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, S_IRUSR | S_IWUSR));
    if (!fd.valid())
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1)
        return std::nullopt;
    // Emptied only after the checks (no O_TRUNC): a file with a second name elsewhere
    // keeps its content.
    if (::ftruncate(fd.get(), 0) != 0)
        return std::nullopt;
    // A file left by an older version may be readable by others.
    if ((st.st_mode & 07777) != (S_IRUSR | S_IWUSR) && ::fchmod(fd.get(), S_IRUSR | S_IWUSR) != 0)
        return std::nullopt;
    if (!writeAll(fd.get(), bytes) || !fd.close())
        return std::nullopt;
    return st;
}

// At most limit bytes of the file written before, nullopt when the path now holds
// anything else.
std::optional<QByteArray> readScratch(int dirFd, const QByteArray &name, const struct stat &written, qsizetype limit)
{
    Descriptor fd(::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid())
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != written.st_dev
        || st.st_ino != written.st_ino)
        return std::nullopt;
    QByteArray back(limit, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < limit) {
        const ssize_t n = ::read(fd.get(), back.data() + got, size_t(limit - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += n;
    }
    back.truncate(got);
    return back;
}

}  // namespace

ScratchRelay relayThroughScratch(const QString &path, const QString &text)
{
    const QString content = text + QStringLiteral("\r\n");
    ScratchRelay relay{content, false};
    if (path.isEmpty())
        return relay;
    const QFileInfo info(path);
    const QByteArray name = QFile::encodeName(info.fileName());
    if (name.isEmpty() || name == "." || name == "..")
        return relay;
    const Descriptor dir(openOwnFolder(info.absolutePath()));
    if (!dir.valid())
        return relay;
    const QByteArray bytes = content.toUtf8();
    const std::optional<struct stat> written = writeScratch(dir.get(), name, bytes);
    if (!written)
        return relay;
    // One byte more than was written shows a file that grew under us.
    const std::optional<QByteArray> back = readScratch(dir.get(), name, *written, bytes.size() + 1);
    // A file changed under us between write and read is no relay we can trust.
    if (!back || *back != bytes)
        return relay;
    relay.viaFile = true;
    return relay;
}

}  // namespace clipharvest
