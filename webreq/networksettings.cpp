/*
 * Builds a program's NetworkSettings from the defaults, replacing a field only when its settings
 * entry is a whole number in range; faults are warned about, not returned to the caller.
 */
#include "webreq/engine.h"

#include "settingsfile/settingsfile.h"

namespace webreq {

NetworkSettings readNetworkSettings(const QString &program)
{
    NetworkSettings s;
    const settingsfile::Reader ini(program);
    if (const QString fault = ini.fault(); !fault.isEmpty()) {
        // Worded as the program's own settings say it, so that the user hears it once.
        settingsfile::warnOnce(
            QStringLiteral("%1: ignoring %2: %3; using the defaults").arg(program, ini.filePath(), fault));
        return s;
    }
    auto read = [&](const QString &key, int &value, int low, int high) {
        const QString text = ini.value(key).trimmed();
        // A blank entry keeps the default without a warning.
        if (text.isEmpty())
            return;
        bool ok = false;
        const int v = text.toInt(&ok);
        // toInt() gives 0 for text such as "abc", and 0 is a valid retries or pause, so ok must be
        // tested besides the range.
        if (!ok || v < low || v > high) {
            settingsfile::warnOnce(QStringLiteral("%1: ignoring %2 in %3: not a whole number from %4 to %5; using %6")
                                       .arg(program, key, ini.origin(key))
                                       .arg(low)
                                       .arg(high)
                                       .arg(value));
            return;
        }
        // Reached only by accepted numbers: connections = 9 exceeds 8, so the field stays 1.
        value = v;
    };
    read(QStringLiteral("network/connections"), s.connections, 1, NetworkSettings::kMaxConnections);
    read(QStringLiteral("network/retries"), s.retries, 0, NetworkSettings::kMaxRetries);
    read(QStringLiteral("network/pause"), s.pauseMs, 0, NetworkSettings::kMaxPauseMs);
    return s;
}

}  // namespace webreq
