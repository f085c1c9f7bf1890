#include "scratchfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

bool writeScratch(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    QDir dir = info.absoluteDir();
    if (!dir.exists()) {
        if (!dir.mkpath(QStringLiteral(".")))
            return false;
        QFile::setPermissions(dir.absolutePath(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QFile file(path);
    // Restrict the file before anything is written into it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace

ScratchRelay relayThroughScratch(const QString &path, const QString &text)
{
    const QString content = text + QStringLiteral("\r\n");
    ScratchRelay relay{content, false};
    const QByteArray bytes = content.toUtf8();
    if (path.isEmpty() || !writeScratch(path, bytes))
        return relay;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return relay;
    const QByteArray back = file.readAll();
    // A file changed under us between write and read is no relay we can trust.
    if (back != bytes)
        return relay;
    relay.viaFile = true;
    return relay;
}
