#include "flvpicker/settings.h"

#include "flvpicker/ansi.h"
#include "flvpicker/httpclient.h"
#include "flvpicker/sites.h"
#include "settingsfile/settingsfile.h"

#include <QUrl>

namespace flvpicker {

namespace {

// Episode and feed addresses are the base address with a path appended, and the
// client fetches nothing but http and https: a base without both would make every
// fetch of its site fail. The scheme is checked on the bytes the client is given.
bool isSiteAddress(const QString &text, const QByteArray &ansi)
{
    if (!HttpClient::isFetchableScheme(ansi))
        return false;
    const QUrl url(text, QUrl::TolerantMode);
    return url.isValid() && !url.host().isEmpty();
}

}  // namespace

SiteSettings SiteSettings::defaults()
{
    SiteSettings s;
    for (const Site &row : sites())
        if (row.settingsKey)
            s.bases.insert(row.key, QByteArray(row.defaultBase));
    return s;
}

SiteSettings SiteSettings::load()
{
    SiteSettings s = defaults();
    const settingsfile::Reader ini(QStringLiteral("flvpicker"));
    const QString path = ini.filePath();
    if (const QString fault = ini.fault(); !fault.isEmpty()) {
        settingsfile::warnOnce(QStringLiteral("flvpicker: ignoring %1: %2; using the defaults").arg(path, fault));
        return s;
    }
    auto read = [&](const char *key, QByteArray &value) {
        const QString v = ini.value(QStringLiteral("sites/") + QLatin1String(key));
        if (v.isEmpty())
            return;
        const QByteArray ansi = toGbk(v);
        if (!isSiteAddress(v, ansi)) {
            settingsfile::warnOnce(
                QStringLiteral("flvpicker: ignoring sites/%1 in %2: not an absolute http or https address")
                    .arg(QLatin1String(key), ini.origin(QStringLiteral("sites/") + QLatin1String(key))));
            return;
        }
        value = ansi;
    };
    for (const Site &row : sites())
        if (row.settingsKey)
            read(row.settingsKey, s.bases[row.key]);
    return s;
}

}  // namespace flvpicker
