/*
 * Holds one process's -o and --archive state in file-level variables, so its functions work as
 * steps of a single run. openOutputFile points stdout at a temporary file and openArchive fills
 * the set that isNew checks line by line. finish comes last: it closes stdout, moves the temporary
 * file over the target and only then adds the new values to the archive, so no value is archived
 * unless its output was kept. readBatchFile and worse use none of this state.
 */
#include "episodelines/shell.h"

#include "episodelines/options.h"
#include "episodelines/output.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace episodelines::shell {

namespace {

QString g_target;     // -o's FILE
// Non-empty means -o is in force; outputFileOpen tests nothing else.
QString g_temporary;  // where standard output goes until the end
bool g_finished = false;

QString g_archive;
bool g_archiveOpen = false;
// Holds the values read from the archive and those accepted in this run, so one lookup catches
// both kinds of repeat.
QSet<QString> g_archived;
QStringList g_added;  // in the order written

// A failed call that leaves errno at 0 is reported as EIO, so that the message never reads as
// success.
QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno != 0 ? errno : EIO));
}

// Cuts at the first "$" only: "01$abc$d" gives "abc$d", and a line without "$" is its own value.
QString valueOf(const QString &line)
{
    const qsizetype dollar = line.indexOf(u'$');
    return dollar >= 0 ? line.mid(dollar + 1) : line;
}

// Whether what went to the temporary file reached it whole; the stream is closed.
QString closeOutput()
{
    errno = 0;
    // ferror also catches an earlier failed write, which a flush with nothing left to do would not
    // report.
    const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    // The reason is taken before fclose, which may change errno.
    const QString flushError = flushed ? QString() : lastError();
    errno = 0;
    const bool closed = std::fclose(stdout) == 0;
    if (!flushed)
        return flushError;
    return closed ? QString() : lastError();
}

// The temporary file takes FILE's place: its permissions, then its name.
QString replaceTarget()
{
    const QFileInfo old(g_target);
    // QTemporaryFile makes its file for the owner alone, so without this step the target would
    // lose its old permissions; a new target gets rw-r--r--.
    const QFileDevice::Permissions permissions = old.exists()
        ? old.permissions()
        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (!QFile::setPermissions(g_temporary, permissions))
        return QStringLiteral("cannot set the permissions of %1").arg(g_temporary);
    errno = 0;
    if (std::rename(QFile::encodeName(g_temporary).constData(), QFile::encodeName(g_target).constData()) == 0)
        return QString();
    // Read at once, before the Windows fallback can change errno.
    const QString why = lastError();
#ifdef Q_OS_WIN
    // Windows renames over no existing file.
    if (QFile::remove(g_target) && QFile::rename(g_temporary, g_target))
        return QString();
#endif
    return why;
}

// Reads the archive again instead of writing out g_archived, because a set would lose the order of
// the old lines.
QString writeArchive()
{
    QByteArray bytes;
    QFile old(g_archive);
    if (old.exists()) {
        if (!old.open(QIODevice::ReadOnly))
            return old.errorString();
        bytes = old.readAll();
        if (old.error() != QFileDevice::NoError)
            return old.errorString();
        old.close();
        // Without this, an archive ending in "abc" and a new value "xyz" would join into "abcxyz".
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            bytes += '\n';
    }
    for (const QString &value : std::as_const(g_added))
        bytes += value.toUtf8() + '\n';
    // A new file beside the old one that replaces it when whole: a full disk leaves the
    // old archive as it was.
    QSaveFile file(g_archive);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return QString();
}

}  // namespace

std::optional<BadInput> openOutputFile(const QString &target)
{
    const QString flag = shortFlag(Option::Output);
    const QFileInfo info(target);
    if (info.isDir())
        return BadInput{QStringLiteral("%1 %2: it is a folder").arg(flag, target)};
    // In the target's own folder, so that the later rename stays on one file system; for out.txt
    // the name starts with ".out.txt.".
    QTemporaryFile temporary(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    // The object dies when this function returns, but stdout goes on writing to the file until
    // finish.
    temporary.setAutoRemove(false);
    if (!temporary.open())
        return BadInput{
            QStringLiteral("%1 %2: cannot make a file beside it: %3").arg(flag, target, temporary.errorString())};
    g_temporary = temporary.fileName();
    temporary.close();
    errno = 0;
    if (!std::freopen(QFile::encodeName(g_temporary).constData(), "wb", stdout)) {
        const QString why = lastError();
        if (!QFile::remove(g_temporary))
            return BadInput{
                QStringLiteral("%1 %2: cannot write %3: %4; it is left behind").arg(flag, target, g_temporary, why)};
        // The message still needs the name, while clearing the variable makes outputFileOpen false
        // again.
        const QString temporaryName = g_temporary;
        g_temporary.clear();
        return BadInput{QStringLiteral("%1 %2: cannot write %3: %4").arg(flag, target, temporaryName, why)};
    }
    g_target = target;
    return std::nullopt;
}

bool outputFileOpen()
{
    return !g_temporary.isEmpty();
}

QString outputName()
{
    return outputFileOpen() ? g_target : QStringLiteral("standard output");
}

std::optional<BadInput> openArchive(const QString &file)
{
    const QString flag = longFlag(Option::Archive);
    g_archive = file;
    // Set before the file is looked at, so that a missing archive still counts as open and finish
    // creates it.
    g_archiveOpen = true;
    QFile f(file);
    if (!f.exists())
        return std::nullopt;
    if (!f.open(QIODevice::ReadOnly))
        return BadInput{QStringLiteral("%1 %2: %3").arg(flag, file, f.errorString())};
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return BadInput{QStringLiteral("%1 %2: %3").arg(flag, file, f.errorString())};
    for (const QString &value : boxLines(QString::fromUtf8(bytes)))
        if (!value.isEmpty())
            g_archived.insert(value);
    return std::nullopt;
}

bool archiveOpen()
{
    return g_archiveOpen;
}

// Asking changes the answer, so ask once per line. With "abc" archived, "01$abc" gives false,
// "02$xyz" true and then "03$xyz" false.
bool isNew(const QString &line)
{
    const QString value = valueOf(line);
    if (g_archived.contains(value))
        return false;
    g_archived.insert(value);
    g_added.append(value);
    return true;
}

int finish(int status, bool outputWritten, const Say &say)
{
    // Once: a stopped run may end from two places.
    if (g_finished)
        return status;
    g_finished = true;
    // Without -o this alone decides whether the archive is written; the status counts only for an
    // output file.
    bool kept = outputWritten;
    if (outputFileOpen()) {
        const QString closeFault = closeOutput();
        kept = kept && closeFault.isEmpty() && (status == 0 || status == 3);
        // With outputWritten false the caller already knows that output was lost; only a fault
        // first met at closing is said here.
        if (!closeFault.isEmpty() && outputWritten) {
            say(QStringLiteral("episodelines: cannot write %1: %2; %3 is left as it was")
                    .arg(g_temporary, closeFault, g_target));
            status = 2;
        }
        if (kept) {
            if (const QString why = replaceTarget(); !why.isEmpty()) {
                say(QStringLiteral("episodelines: cannot replace %1: %2").arg(g_target, why));
                kept = false;
                status = 2;
            }
        }
        // Also reached after a failed replaceTarget, which sets kept to false.
        if (!kept && !QFile::remove(g_temporary))
            say(QStringLiteral("episodelines: cannot remove %1").arg(g_temporary));
    }
    // Last on purpose: values archived before a failed rename would be skipped by the next run
    // although the target never received them.
    if (g_archiveOpen && kept && !g_added.isEmpty()) {
        if (const QString why = writeArchive(); !why.isEmpty()) {
            say(QStringLiteral("episodelines: cannot write the archive %1: %2").arg(g_archive, why));
            status = 2;
        }
    }
    return status;
}

std::optional<QStringList> readBatchFile(const QString &file, BadInput *bad)
{
    const QString flag = shortFlag(Option::BatchFile);
    QByteArray bytes;
    if (file == QStringLiteral("-")) {
        char buffer[65536];
        for (;;) {
            const size_t n = std::fread(buffer, 1, sizeof buffer, stdin);
            bytes.append(buffer, qsizetype(n));
            // A full buffer means there may be more; a short one is the end or an error, which
            // ferror tells apart. 70000 bytes come as 65536 and then 4464.
            if (n == sizeof buffer)
                continue;
            if (std::ferror(stdin)) {
                bad->problem = QStringLiteral("%1 %2: cannot read standard input: ").arg(flag, file) + lastError();
                return std::nullopt;
            }
            break;
        }
    } else {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            bad->problem = QStringLiteral("%1 %2: %3").arg(flag, file, f.errorString());
            return std::nullopt;
        }
        bytes = f.readAll();
        if (f.error() != QFileDevice::NoError) {
            bad->problem = QStringLiteral("%1 %2: %3").arg(flag, file, f.errorString());
            return std::nullopt;
        }
    }
    QStringList addresses;
    for (const QString &line : boxLines(QString::fromUtf8(bytes))) {
        const QString address = line.trimmed();
        // Tested after trimming, so an indented "#" is a comment too; a "#" further on stays part
        // of the address.
        if (address.isEmpty() || address.startsWith(u'#'))
            continue;
        addresses << address;
    }
    // An input with no addresses gives an empty list, not nullopt, which is kept for read errors.
    return addresses;
}

int worse(int a, int b)
{
    // The statuses are not in order of badness, so they are ranked first: worse(3, 2) compares 1
    // with 3 and gives 2. Status 1 and unlisted ones share the top rank, and a tie keeps a.
    const auto rank = [](int s) {
        switch (s) {
        case 0:
            return 0;
        case 3:
            return 1;
        case 4:
            return 2;
        case 2:
            return 3;
        default:
            return 4;
        }
    };
    return rank(b) > rank(a) ? b : a;
}

}  // namespace episodelines::shell
