#include "settings.h"

#include "settingsfile.h"
#include "webreq.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {

// The file as read, or nothing of it at all when it is broken: QSettings keeps the
// keys read before a fault, and none of them is to be trusted.
class IniReader {
public:
    explicit IniReader(const QString &path) : m_path(path), m_ini(path, QSettings::IniFormat)
    {
        const QString fault = settingsfile::fileFault(m_ini);
        if (fault.isEmpty())
            return;
        m_usable = false;
        settingsfile::warnOnce(QStringLiteral("clipharvest: ignoring %1: %2; using the defaults").arg(path, fault));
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
        settingsfile::warnOnce(QStringLiteral("clipharvest: ignoring %1 in %2: not an absolute http or https address")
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
