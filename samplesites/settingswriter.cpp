// Settings files that point the three programs at a sample server, for a private
// XDG_CONFIG_HOME: never the user's own settings.
#include "samplesites.h"
#include "sitegen.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace samplesites {

namespace {

// The slash in the key makes QSettings file the value under a section, so "sites/tudou" becomes
// the entry tudou in [sites].
struct Entry {
    QString key;  // "group/key"
    QString value;
};

// Writes one INI file from scratch and returns whether it is there afterwards. On failure the
// reason goes to *error, which may be null.
bool writeIni(const QString &path, const QList<Entry> &entries, QString *error)
{
    // Start from an empty file: keys of an earlier tour must not linger.
    QFile::remove(path);
    {
        // The inner block ends the life of the QSettings object before the file's presence is
        // checked below.
        QSettings ini(path, QSettings::IniFormat);
        for (const Entry &e : entries)
            ini.setValue(e.key, e.value);
        // QSettings delays its writing. Without this call the status read next would not yet
        // reflect a failed write.
        ini.sync();
        if (ini.status() != QSettings::NoError) {
            if (error)
                *error = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
    }
    // The file's presence is tested as well, so that success does not rest on the reported status
    // alone.
    if (!QFile::exists(path)) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

}  // namespace

// Writes one file per program and returns their paths in the order of the table below. An empty
// list means failure.
QStringList writeSettings(const QString &dir, const QString &serverBase, QString *error)
{
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("cannot create the folder %1").arg(dir);
        return {};
    }
    // The scratch file's path goes into a settings value, so it is made absolute; a relative one
    // would depend on the reading program's working directory.
    const QString folder = QDir(dir).absolutePath();
    auto base = [&](Program p, const char *site) { return siteBase(serverBase, {p, QLatin1String(site)}); };

    const QList<std::pair<QString, QList<Entry>>> files = {
        {QStringLiteral("flvpicker.ini"),
         {{QStringLiteral("sites/sixroom"), base(Program::Flvpicker, "sixroom")},
          {QStringLiteral("sites/shuangtv"), base(Program::Flvpicker, "shuangtv")},
          {QStringLiteral("sites/tudou"), base(Program::Flvpicker, "tudou")},
          {QStringLiteral("sites/site56"), base(Program::Flvpicker, "site56")}}},
        {QStringLiteral("clipharvest.ini"),
         {{QStringLiteral("sites/site56"), base(Program::Clipharvest, "site56")},
          {QStringLiteral("sites/tudou"), base(Program::Clipharvest, "tudou")},
          {QStringLiteral("sites/sina"), base(Program::Clipharvest, "sina")},
          {QStringLiteral("sites/youku"), base(Program::Clipharvest, "youku")},
          {QStringLiteral("notes/info1"), gen::noteAddress(serverBase, 1)},
          {QStringLiteral("notes/info2"), gen::noteAddress(serverBase, 2)},
          {QStringLiteral("files/scratch"), folder + QStringLiteral("/clipharvest-testfile.txt")}}},
        {QStringLiteral("reelgather.ini"),
         {{QStringLiteral("sites/youku"), base(Program::Reelgather, "youku")},
          {QStringLiteral("sites/site56"), base(Program::Reelgather, "site56")},
          {QStringLiteral("sites/tudou"), base(Program::Reelgather, "tudou")},
          // The about tab opens the home address with "/" added.
          {QStringLiteral("about/home"), base(Program::Reelgather, "home").chopped(1)}}},
    };
    QStringList written;
    // The first failure ends the loop. Files written before it stay on disk, although the empty
    // result no longer names them.
    for (const auto &[name, entries] : files) {
        const QString path = folder + QLatin1Char('/') + name;
        if (!writeIni(path, entries, error))
            return {};
        written << path;
    }
    return written;
}

}  // namespace samplesites
