#include "settings.h"

#include "ansi.h"

#include <QDir>
#include <QSettings>

namespace flv {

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
    QSettings ini(filePath(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("sites"));
    auto read = [&](const char *key, QByteArray &value) {
        const QString v = ini.value(QLatin1String(key)).toString();
        if (!v.isEmpty())
            value = ToAnsi(v);
    };
    read("sixroom", s.sixroom);
    read("shuangtv", s.shuangtv);
    read("tudou", s.tudou);
    read("site56", s.site56);
    return s;
}

}  // namespace flv
