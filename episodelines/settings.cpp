/*
 * Puts the command line's settings in force for one program before its settings are read.
 * applySettings() fixes which file is used, then records the --set values, then those of the
 * dedicated options, and only then opens the reader and checks the file. The map from
 * settingKeys() says which groups and keys the program reads; a key outside it earns a warning,
 * while a malformed, out-of-range or unreadable one stops the run with a BadInput.
 */
#include "episodelines/settings.h"

#include "episodelines/markers.h"
#include "flvpicker/sites.h"
#include "reelgather/sites.h"
#include "settingsfile/settingsfile.h"

#include <QFileInfo>

namespace episodelines {

namespace {

// The group and key of a setting's name, "network/connections".
QString groupOf(const QString &key)
{
    // The split is at the last slash, so "a/b/c" gives group "a/b" here and name "c" in nameOf().
    // Without a slash the index is -1 and both return the whole text, so applySets() insists on a
    // slash first.
    return key.left(key.lastIndexOf(u'/'));
}

QString nameOf(const QString &key)
{
    return key.mid(key.lastIndexOf(u'/') + 1);
}

// A --set that names a setting with a range is refused out of it, as its option is.
std::optional<BadInput> checkRange(const QString &key, const QString &value)
{
    // A key that no numeric option stands for passes unchecked. Spaces around the number are
    // tolerated in this check, but the caller stores the value as it was typed.
    for (const OptionSpec &s : optionTable()) {
        if (s.setting != key || !s.isNumber())
            continue;
        bool ok = false;
        const int v = value.trimmed().toInt(&ok);
        if (!ok || v < s.low || v > s.high)
            return BadInput{QStringLiteral("%1 %2 wants a whole number from %3 to %4, not \"%5\"")
                                .arg(longFlag(Option::Set), key)
                                .arg(s.low)
                                .arg(s.high)
                                .arg(value)};
    }
    return std::nullopt;
}

// --set group/key=value, each in turn; the keys given, in *given.
std::optional<BadInput> applySets(const CommandLine &line, const QString &program,
                                  const QMap<QString, QStringList> &known, QStringList *given)
{
    const QString set = longFlag(Option::Set);
    for (const QString &one : line.values(Option::Set)) {
        // Only the first "=" divides, so "group/key=a=b" sets "a=b", and "group/key=" sets an
        // empty value. "=x" and a text without "=" leave the key empty and are refused.
        const qsizetype eq = one.indexOf(u'=');
        const QString key = eq > 0 ? one.left(eq) : QString();
        if (eq <= 0 || !key.contains(u'/') || key.startsWith(u'/') || key.endsWith(u'/'))
            return BadInput{QStringLiteral("%1 wants group/key=value, not \"%2\"").arg(set, one)};
        const QString value = one.mid(eq + 1);
        const QString group = groupOf(key);
        const QString name = nameOf(key);
        if (const std::optional<BadInput> bad = checkRange(key, value))
            return bad;
        // A setting the program does not read changes nothing: a typing mistake.
        if (!known.contains(group))
            settingsfile::warnOnce(QStringLiteral("episodelines: %1 %2: %3 reads no group [%4]; it changes nothing")
                                       .arg(set, key, program, group));
        else if (!known.value(group).contains(name))
            settingsfile::warnOnce(QStringLiteral("episodelines: %1 %2: [%3] of %4 has no key %5; it changes nothing")
                                       .arg(set, key, group, program, name));
        *given << key;
        // An unknown key gets here too, since the warnings above do not skip it. Overrides
        // recorded before a later --set is refused stay recorded.
        settingsfile::setValueOverride(program, key, value);
    }
    return std::nullopt;
}

// The options that stand for a setting, --connections N and the like.
std::optional<BadInput> applySettingOptions(const CommandLine &line, const QString &program)
{
    for (const OptionSpec &s : optionTable()) {
        // An option that was not given records no override, so its default is not forced over what
        // the file says.
        if (s.setting.isEmpty() || !line.isSet(s.option))
            continue;
        QString value = line.value(s.option);
        if (s.isNumber()) {
            BadInput bad;
            const std::optional<int> v = line.number(s.option, &bad);
            if (!v)
                return bad;
            // The parsed number is written back as plain digits, so the stored text is the value
            // that passed the range check.
            value = QString::number(*v);
        }
        settingsfile::setValueOverride(program, s.setting, value, longFlag(s.option));
    }
    return std::nullopt;
}

}  // namespace

QMap<QString, QStringList> settingKeys(const QString &program)
{
    // Settings that options stand for are listed whatever the program is; the branches below add
    // its own groups. The subscript creates a group on first use and appends after that, so
    // several sources can fill the same one.
    QMap<QString, QStringList> keys;
    for (const OptionSpec &s : optionTable())
        if (!s.setting.isEmpty())
            keys[groupOf(s.setting)] << nameOf(s.setting);
    if (program == QStringLiteral("flvpicker")) {
        for (const flvpicker::Site &row : flvpicker::sites())
            if (row.settingsKey)
                keys[QStringLiteral("sites")] << QLatin1String(row.settingsKey);
    } else if (program == QStringLiteral("clipharvest")) {
        keys[QStringLiteral("sites")] = QStringList{QStringLiteral("site56"), QStringLiteral("tudou"),
                                                    QStringLiteral("sina"), QStringLiteral("youku")};
        keys[QStringLiteral("notes")] = QStringList{QStringLiteral("info1"), QStringLiteral("info2")};
        keys[QStringLiteral("files")] = QStringList{QStringLiteral("scratch")};
    } else if (program == QStringLiteral("reelgather")) {
        for (const reelgather::Site &row : reelgather::sites())
            keys[QStringLiteral("sites")] << QLatin1String(row.settingsKey);
        keys[QStringLiteral("about")] = QStringList{QStringLiteral("home")};
    }
    for (const MarkerTable &t : markerTables()) {
        if (t.set->program() != program)
            continue;
        // This has to be a reference: the names are appended to the map's own list, which may
        // already hold keys from another table of the same group.
        QStringList &names = keys[t.set->group()];
        for (const settingsfile::MarkerDef &d : t.set->defaults())
            names << d.name;
    }
    return keys;
}

std::optional<BadInput> applySettings(const CommandLine &line, const QString &program)
{
    if (line.isSet(Option::Config)) {
        const QString file = line.value(Option::Config);
        const QFileInfo info(file);
        // A missing path or a directory fails isFile(), so a mistyped --config is refused here by
        // name.
        if (!info.isFile() || !info.isReadable())
            return BadInput{QStringLiteral("cannot read the settings file %1").arg(file)};
        // The absolute path keeps the override independent of the working directory.
        settingsfile::setFileOverride(program, info.absoluteFilePath());
    }
    const QMap<QString, QStringList> known = settingKeys(program);
    QStringList given;
    if (const std::optional<BadInput> bad = applySets(line, program, known, &given))
        return bad;
    if (const std::optional<BadInput> bad = applySettingOptions(line, program))
        return bad;
    // The reader is made after every override is recorded, the file override above among them, so
    // that it opens the file chosen by --config.
    const settingsfile::Reader ini(program);
    if (const QString fault = ini.fault(); !fault.isEmpty())
        return BadInput{QStringLiteral("the settings file %1 is unusable: %2").arg(ini.filePath(), fault)};
    // A key the file holds in a group the program reads, but that the program does not
    // read; the marker tables tell of their own when they are read.
    for (auto it = known.cbegin(); it != known.cend(); ++it) {
        if (it.key().startsWith(QStringLiteral("markers.")))
            continue;
        // Only groups the program reads are looked into; a foreign group in the file passes
        // without a word. Keys given by --set are skipped because applySets() has already warned
        // of the unknown ones.
        for (const QString &name : ini.keysOf(it.key()))
            if (!it.value().contains(name) && !given.contains(it.key() + u'/' + name))
                settingsfile::warnOnce(QStringLiteral("%1: ignoring %2/%3 in %4: no such setting")
                                           .arg(program, it.key(), name, ini.filePath()));
    }
    return std::nullopt;
}

}  // namespace episodelines
