#include "settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {

QString value(QSettings &ini, const QString &key, const QString &fallback)
{
    const QString v = ini.value(key).toString();
    return v.isEmpty() ? fallback : v;
}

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
    QSettings ini(clipSettingsPath(), QSettings::IniFormat);
    ClipSettings s;
    s.site56 = value(ini, QStringLiteral("sites/site56"), QStringLiteral("http://www.56.com/"));
    s.tudou = value(ini, QStringLiteral("sites/tudou"), QStringLiteral("http://www.tudou.com/"));
    s.sina = value(ini, QStringLiteral("sites/sina"), QStringLiteral("http://you.video.sina.com.cn/"));
    s.youku = value(ini, QStringLiteral("sites/youku"), QStringLiteral("http://www.youku.com/"));
    s.info1 = value(ini, QStringLiteral("notes/info1"), QStringLiteral("http://www.imdb.com/"));
    s.info2 = value(ini, QStringLiteral("notes/info2"), QStringLiteral("http://www.mtime.com/"));
    s.scratch = value(ini, QStringLiteral("files/scratch"), defaultScratchPath());
    return s;
}
