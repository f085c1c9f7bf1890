#include "reelgather/settings.h"

#include "settingsfile/settingsfile.h"
#include "webreq/engine.h"

namespace reelgather {

Settings Settings::defaults()
{
    return {QStringLiteral("http://www.youku.com/"), QStringLiteral("http://www.56.com/"),
            QStringLiteral("http://www.tudou.com/"), QStringLiteral("http://www.kesto.com")};
}

Settings Settings::load()
{
    Settings s = defaults();
    const settingsfile::Reader ini(QStringLiteral("reelgather"));
    const QString path = ini.filePath();
    // A faulty file gives no value of its own (the reader trusts none of its keys); a
    // value set as an override still counts.
    if (const QString fault = ini.fault(); !fault.isEmpty())
        settingsfile::warnOnce(QStringLiteral("reelgather: ignoring %1: %2; using the defaults").arg(path, fault));
    // The base addresses are fetched and the home address is handed to the desktop to
    // open, so each must be an http or https address with a host.
    auto read = [&](const QString &key, QString &value, bool isBase) {
        const QString v = ini.value(key).trimmed();
        if (v.isEmpty())
            return;
        if (!webreq::isFetchable(v)) {
            settingsfile::warnOnce(
                QStringLiteral("reelgather: ignoring %1 in %2: not an absolute http or https address")
                    .arg(key, ini.origin(key)));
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

}  // namespace reelgather
