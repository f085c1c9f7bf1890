/*
 * Starts from the fetch engine's defaults and replaces connections, retries and pause one at a
 * time with the configured values that pass a range check. A fault in the file leaves all three at
 * their defaults, while a bad value costs only its own key.
 */
#include "settingsfile/network.h"

#include "settingsfile/settingsfile.h"

namespace settingsfile {

webreq::NetworkSettings readNetworkSettings(const QString &program)
{
    using webreq::NetworkSettings;
    NetworkSettings s;
    const Reader ini(program);
    if (const QString fault = ini.fault(); !fault.isEmpty()) {
        // Worded as the program's own settings say it, so that the user hears it once.
        warnOnce(QStringLiteral("%1: ignoring %2: %3; using the defaults").arg(program, ini.filePath(), fault));
        return s;
    }
    // value comes in holding the default and keeps it on each early return, which is why the
    // message can print it as the number in use. Both bounds are inclusive, and text too large for
    // an int fails like text that is no number.
    auto read = [&](const QString &key, int &value, int low, int high) {
        const QString text = ini.value(key).trimmed();
        if (text.isEmpty())
            return;
        bool ok = false;
        const int v = text.toInt(&ok);
        if (!ok || v < low || v > high) {
            warnOnce(QStringLiteral("%1: ignoring %2 in %3: not a whole number from %4 to %5; using %6")
                         .arg(program, key, ini.origin(key))
                         .arg(low)
                         .arg(high)
                         .arg(value));
            return;
        }
        value = v;
    };
    read(QStringLiteral("network/connections"), s.connections, NetworkSettings::kMinConnections,
         NetworkSettings::kMaxConnections);
    read(QStringLiteral("network/retries"), s.retries, NetworkSettings::kMinRetries, NetworkSettings::kMaxRetries);
    read(QStringLiteral("network/pause"), s.pauseMs, NetworkSettings::kMinPauseMs, NetworkSettings::kMaxPauseMs);
    return s;
}

}  // namespace settingsfile
