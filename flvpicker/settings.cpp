#include "settings.h"

#include "ansi.h"
#include "httpclient.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <QUrl>

#include <cstdio>

namespace flv {

namespace {

// The settings are read again at every run, so each problem is told once per process.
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

// Episode and feed addresses are the base address with a path appended, and the
// client fetches nothing but http and https: a base without both would make every
// fetch of its site fail. The scheme is checked on the bytes the client is given.
bool isSiteAddress(const QString &text, const QByteArray &ansi)
{
    if (!HttpClient::IsFetchableScheme(ansi))
        return false;
    const QUrl url(text, QUrl::TolerantMode);
    return url.isValid() && !url.host().isEmpty();
}

}  // namespace

SiteSettings SiteSettings::defaults()
{
    return {"http://www.6.cn/", "http://www.shuangtv.net/", "http://www.tudou.com/", "http://www.56.com/"};
}

QString SiteSettings::filePath()
{
    QString dir = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config");
    return dir + QStringLiteral("/flvpicker.ini");
}

SiteSettings SiteSettings::load()
{
    SiteSettings s = defaults();
    const QString path = filePath();
    QSettings ini(path, QSettings::IniFormat);
    if (const QString fault = fileFault(ini); !fault.isEmpty()) {
        // QSettings keeps the keys read before the fault; none of them is trusted.
        warnOnce(QStringLiteral("flvpicker: ignoring %1: %2; using the defaults").arg(path, fault));
        return s;
    }
    ini.beginGroup(QStringLiteral("sites"));
    auto read = [&](const char *key, QByteArray &value) {
        const QString v = ini.value(QLatin1String(key)).toString();
        if (v.isEmpty())
            return;
        const QByteArray ansi = ToAnsi(v);
        if (!isSiteAddress(v, ansi)) {
            warnOnce(QStringLiteral("flvpicker: ignoring sites/%1 in %2: not an absolute http or https address")
                         .arg(QLatin1String(key), path));
            return;
        }
        value = ansi;
    };
    read("sixroom", s.sixroom);
    read("shuangtv", s.shuangtv);
    read("tudou", s.tudou);
    read("site56", s.site56);
    return s;
}

}  // namespace flv
