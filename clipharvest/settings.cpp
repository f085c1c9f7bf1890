#include "settings.h"

#include "webreq.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>

namespace {

// Settings are read again for every window, so each problem is told once per process.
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

// Why QSettings finds the file unusable, or nothing. Some faults show only once every
// group has been parsed, hence allKeys(). A QSettings object opened on a file that an
// earlier one read, unchanged since, takes that one's keys without reading the file
// again and reports no fault; so a faulty file is remembered by the size and time
// QSettings itself goes by.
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

// The file as read, or nothing of it at all when it is broken: QSettings keeps the
// keys read before a fault, and none of them is to be trusted.
class IniReader {
public:
    explicit IniReader(const QString &path) : m_path(path), m_ini(path, QSettings::IniFormat)
    {
        const QString fault = fileFault(m_ini);
        if (fault.isEmpty())
            return;
        m_usable = false;
        warnOnce(QStringLiteral("clipharvest: ignoring %1: %2; using the defaults").arg(path, fault));
    }

    QString value(const QString &key, const QString &fallback)
    {
        const QString v = m_usable ? m_ini.value(key).toString() : QString();
        return v.isEmpty() ? fallback : v;
    }

    // Page addresses are built by appending a path to a base address, and only http
    // and https addresses are fetched: anything else would only make every fetch fail.
    QString baseAddress(const QString &key, const QString &fallback)
    {
        const QString v = value(key, fallback);
        if (webreq::isFetchable(v))
            return v;
        warnOnce(QStringLiteral("clipharvest: ignoring %1 in %2: not an absolute http or https address")
                     .arg(key, m_path));
        return fallback;
    }

private:
    QString m_path;
    QSettings m_ini;
    bool m_usable = true;
};

}  // namespace

QString clipSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/clipharvest.ini");
}

QString defaultScratchPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/clipharvest/testfile.txt");
}

ClipSettings loadClipSettings()
{
    IniReader ini(clipSettingsPath());
    ClipSettings s;
    s.site56 = ini.baseAddress(QStringLiteral("sites/site56"), QStringLiteral("http://www.56.com/"));
    s.tudou = ini.baseAddress(QStringLiteral("sites/tudou"), QStringLiteral("http://www.tudou.com/"));
    s.sina = ini.baseAddress(QStringLiteral("sites/sina"), QStringLiteral("http://you.video.sina.com.cn/"));
    s.youku = ini.baseAddress(QStringLiteral("sites/youku"), QStringLiteral("http://www.youku.com/"));
    // Only shown in a read-only box, never opened or fetched.
    s.info1 = ini.value(QStringLiteral("notes/info1"), QStringLiteral("http://www.imdb.com/"));
    s.info2 = ini.value(QStringLiteral("notes/info2"), QStringLiteral("http://www.mtime.com/"));
    s.scratch = ini.value(QStringLiteral("files/scratch"), defaultScratchPath());
    return s;
}
