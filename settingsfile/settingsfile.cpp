#include "settingsfile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSettings>

#include <cstdio>

namespace settingsfile {

// Some faults show only once every group has been parsed, hence allKeys(). A QSettings
// object opened on a file that an earlier one read, unchanged since, takes that one's
// keys without reading the file again and reports no fault; so a faulty file is
// remembered by the size and time QSettings itself goes by.
QString fileFault(QSettings &ini)
{
    struct Fault {
        qint64 size;
        QDateTime modified;
        QSettings::Status status;
    };
    static QMutex mutex;
    static QHash<QString, Fault> faulty;
    ini.allKeys();
    const QFileInfo info(ini.fileName());
    const QMutexLocker lock(&mutex);
    QSettings::Status status = ini.status();
    if (status != QSettings::NoError) {
        faulty.insert(ini.fileName(), {info.size(), info.lastModified(), status});
    } else if (const auto it = faulty.constFind(ini.fileName());
               it != faulty.cend() && it->size == info.size() && it->modified == info.lastModified()) {
        status = it->status;
    }
    switch (status) {
    case QSettings::NoError:
        return QString();
    case QSettings::FormatError:
        return QStringLiteral("not a valid settings file");
    default:
        return QStringLiteral("cannot be read");
    }
}

void warnOnce(const QString &line)
{
    static QMutex mutex;
    static QSet<QString> told;
    const QMutexLocker lock(&mutex);
    if (told.contains(line))
        return;
    told.insert(line);
    const QByteArray bytes = (line + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

}  // namespace settingsfile
