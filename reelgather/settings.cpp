#include "settings.h"

#include "settingsfile.h"
#include "webreq.h"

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
    const QString path = filePath();
    QSettings ini(path, QSettings::IniFormat);
    if (const QString fault = settingsfile::fileFault(ini); !fault.isEmpty()) {
        // QSettings keeps the keys read before the fault; none of them is trusted.
        settingsfile::warnOnce(QStringLiteral("reelgather: ignoring %1: %2; using the defaults").arg(path, fault));
        return s;
    }
    // The base addresses are fetched and the home address is handed to the desktop to
    // open, so each must be an http or https address with a host.
    auto read = [&](const QString &key, QString &value, bool isBase) {
        const QString v = ini.value(key).toString().trimmed();
        if (v.isEmpty())
            return;
        if (!webreq::isFetchable(v)) {
            settingsfile::warnOnce(QStringLiteral("reelgather: ignoring %1 in %2: not an absolute http or https address")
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
