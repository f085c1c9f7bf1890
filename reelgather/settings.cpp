#include "reelgather/settings.h"

#include "settingsfile/settingsfile.h"
#include "webreq/engine.h"

namespace reelgather {

Settings Settings::defaults()
{
    Settings s;
    for (const Site &site : sites())
        s.bases.insert(site.key, QLatin1String(site.defaultBase));
    s.home = QStringLiteral("http://www.kesto.com");
    return s;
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
    for (const Site &site : sites())
        read(QStringLiteral("sites/") + QLatin1String(site.settingsKey), s.bases[site.key], true);
    read(QStringLiteral("about/home"), s.home, false);
    return s;
}

}  // namespace reelgather
