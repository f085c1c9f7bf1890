#include "settingsfile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSettings>

#include <cstdio>

namespace settingsfile {

// Some faults show only once every group has been parsed, hence allKeys(). A QSettings
// object opened on a file that an earlier one read, unchanged since, takes that one's
// keys without reading the file again and reports no fault; so a faulty file is
// remembered by the size and time QSettings itself goes by.
QString fileFault(QSettings &ini)
{
    struct Fault {
        qint64 size;
        QDateTime modified;
        QSettings::Status status;
    };
    static QMutex mutex;
    static QHash<QString, Fault> faulty;
    ini.allKeys();
    const QFileInfo info(ini.fileName());
    const QMutexLocker lock(&mutex);
    QSettings::Status status = ini.status();
    if (status != QSettings::NoError) {
        faulty.insert(ini.fileName(), {info.size(), info.lastModified(), status});
    } else if (const auto it = faulty.constFind(ini.fileName());
               it != faulty.cend() && it->size == info.size() && it->modified == info.lastModified()) {
        status = it->status;
    }
    switch (status) {
    case QSettings::NoError:
        return QString();
    case QSettings::FormatError:
        return QStringLiteral("not a valid settings file");
    default:
        return QStringLiteral("cannot be read");
    }
}

bool warnOnce(const QString &line)
{
    static QMutex mutex;
    static QSet<QString> told;
    const QMutexLocker lock(&mutex);
    if (told.contains(line))
        return false;
    told.insert(line);
    const QByteArray bytes = (line + QLatin1Char('\n')).toLocal8Bit();
    // Standard error may be closed or full; the line is told all the same where it
    // counts, in the window.
    const size_t written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    const int flushed = std::fflush(stderr);
    (void)written;
    (void)flushed;
    return true;
}

}  // namespace settingsfile

#include <QDir>
#include <QMap>

namespace settingsfile {

namespace {
struct Overrides {
    QMutex mutex;
    QMap<QString, QString> files;                   // program -> file
    QMap<QString, QMap<QString, QString>> values;   // program -> key -> value
    QMap<QString, QMap<QString, QString>> origins;  // program -> key -> where it was given
};
Overrides &overrides()
{
    static Overrides o;
    return o;
}
}  // namespace

QString path(const QString &program)
{
    {
        Overrides &o = overrides();
        const QMutexLocker lock(&o.mutex);
        if (const auto it = o.files.constFind(program); it != o.files.cend())
            return *it;
    }
    QString dir = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config");
    return dir + QLatin1Char('/') + program + QStringLiteral(".ini");
}

void setFileOverride(const QString &program, const QString &file)
{
    Overrides &o = overrides();
    const QMutexLocker lock(&o.mutex);
    o.files.insert(program, file);
}

void setValueOverride(const QString &program, const QString &key, const QString &value, const QString &origin)
{
    Overrides &o = overrides();
    const QMutexLocker lock(&o.mutex);
    o.values[program].insert(key, value);
    o.origins[program].insert(key, origin);
}

void clearOverrides()
{
    Overrides &o = overrides();
    const QMutexLocker lock(&o.mutex);
    o.files.clear();
    o.values.clear();
    o.origins.clear();
}

namespace {
// True when something is at the path that is no plain file (a FIFO, a device, a
// folder), or a link to such a thing. QSettings would open it and wait: a FIFO
// without a writer holds the program for ever.
bool irregularFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile();
}
}  // namespace

struct Reader::Impl {
    QString path;
    bool irregular;
    // Never opened on anything but a plain file or nothing.
    QSettings ini;
    QString fault;
    QMap<QString, QString> values;
    QMap<QString, QString> origins;
    explicit Impl(const QString &p)
        : path(p), irregular(irregularFile(p)), ini(irregular ? QString() : p, QSettings::IniFormat)
    {
    }
};

Reader::Reader(const QString &program) : m(new Impl(settingsfile::path(program)))
{
    // A file that is no plain file is one that cannot be read, as --config has it.
    m->fault = m->irregular ? QStringLiteral("cannot be read") : fileFault(m->ini);
    Overrides &o = overrides();
    const QMutexLocker lock(&o.mutex);
    m->values = o.values.value(program);
    m->origins = o.origins.value(program);
}

Reader::Reader(AtPath, const QString &file) : m(new Impl(file))
{
    m->fault = fileFault(m->ini);
}

Reader::~Reader()
{
    delete m;
}

QString Reader::filePath() const
{
    return m->path;
}

QString Reader::origin(const QString &key) const
{
    return m->values.contains(key) ? m->origins.value(key) : m->path;
}

QString Reader::fault() const
{
    return m->fault;
}

QString Reader::value(const QString &key) const
{
    if (const auto it = m->values.constFind(key); it != m->values.cend())
        return *it;
    if (!m->fault.isEmpty())
        return QString();  // QSettings keeps the keys read before the fault; none is trusted
    const QVariant v = m->ini.value(key);
    // An unquoted comma makes QSettings read a list; the user meant the text.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

bool Reader::contains(const QString &key) const
{
    return m->values.contains(key) || (m->fault.isEmpty() && m->ini.contains(key));
}

QStringList Reader::groups() const
{
    QStringList out;
    if (m->fault.isEmpty())
        out = m->ini.childGroups();
    for (auto it = m->values.cbegin(); it != m->values.cend(); ++it) {
        const QString group = it.key().section(QLatin1Char('/'), 0, 0);
        if (!out.contains(group))
            out.append(group);
    }
    return out;
}

QStringList Reader::keysOf(const QString &group) const
{
    QStringList keys;
    const QString prefix = group + QLatin1Char('/');
    if (m->fault.isEmpty()) {
        for (const QString &k : m->ini.allKeys())
            if (k.startsWith(prefix))
                keys.append(k.mid(prefix.size()));
    }
    for (auto it = m->values.cbegin(); it != m->values.cend(); ++it)
        if (it.key().startsWith(prefix) && !keys.contains(it.key().mid(prefix.size())))
            keys.append(it.key().mid(prefix.size()));
    return keys;
}

}  // namespace settingsfile
