#include "settings.h"

#include <QDir>
#include <QSettings>

namespace reel {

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
    QSettings ini(filePath(), QSettings::IniFormat);
    auto read = [&](const QString &key, QString &value, bool isBase) {
        const QString v = ini.value(key).toString().trimmed();
        if (v.isEmpty())
            return;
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
