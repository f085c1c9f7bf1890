#include "settings.h"

#include "webreq.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSettings>

#include <cstdio>

namespace reel {

namespace {

// Every window reads the settings again, so each problem is told once per process.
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

}  // namespace

Settings Settings::defaults()
{
    return {QStringLiteral("http://www.youku.com/"), QStringLiteral("http://www.56.com/"),
            QStringLiteral("http://www.tudou.com/"), QStringLiteral("http://www.kesto.com")};
}

QString Settings::filePath()
{
    QString dir = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config");
    return dir + QStringLiteral("/reelgather.ini");
}

Settings Settings::load()
{
    Settings s = defaults();
    const QString path = filePath();
    QSettings ini(path, QSettings::IniFormat);
    if (const QString fault = fileFault(ini); !fault.isEmpty()) {
        // QSettings keeps the keys read before the fault; none of them is trusted.
        warnOnce(QStringLiteral("reelgather: ignoring %1: %2; using the defaults").arg(path, fault));
        return s;
    }
    // The base addresses are fetched and the home address is handed to the desktop to
    // open, so each must be an http or https address with a host.
    auto read = [&](const QString &key, QString &value, bool isBase) {
        const QString v = ini.value(key).toString().trimmed();
        if (v.isEmpty())
            return;
        if (!webreq::isFetchable(v)) {
            warnOnce(QStringLiteral("reelgather: ignoring %1 in %2: not an absolute http or https address")
                         .arg(key, path));
            return;
        }
        value = v;
        if (isBase && !value.endsWith(QLatin1Char('/')))
            value += QLatin1Char('/');
    };
    read(QStringLiteral("sites/youku"), s.youku, true);
    read(QStringLiteral("sites/site56"), s.site56, true);
    read(QStringLiteral("sites/tudou"), s.tudou, true);
    read(QStringLiteral("about/home"), s.home, false);
    return s;
}

}  // namespace reel
