/*
 * Lays the values of a settings file's [markers.<collector>] group over a collector's built-in
 * table and hands the result out as a snapshot. MarkerSet::load() checks each value by its kind
 * and stores either it or the default at the entry's own position; Markers then finds an entry by
 * walking the table beside those values. A Markers points back to the MarkerSet that made it, so
 * the set must outlive it. Problems pass through tell(), which queues them behind a mutex until
 * untoldMarkerProblems() takes out those of one program.
 */
#include "settingsfile/markers.h"

#include "settingsfile/settingsfile.h"

#include <QMutex>

#include <algorithm>

namespace settingsfile {

namespace {

QMutex g_untoldMutex;
QStringList g_untold;  // problems on standard error that no window has shown yet

// Tells a problem with a table once: on standard error, and to the next window.
void tell(const QString &line)
{
    // A line gets past here once per process, so one already handed to a window is not queued
    // again when the tables are reloaded.
    if (!warnOnce(line))
        return;
    const QMutexLocker lock(&g_untoldMutex);
    g_untold.append(line);
}

// value is written only on success and may be null when just the check is wanted. A number too
// large for 64 bits fails like text that is no number. "0" fails with least 1 and passes with
// least 0.
bool wholeNumber(const QString &text, qint64 least, qint64 *value)
{
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (!ok || n < least)
        return false;
    if (value)
        *value = n;
    return true;
}

// Why the collector cannot use the value, or the empty text when it can.
QString unusable(const QString &value, MarkerKind kind)
{
    switch (kind) {
    case MarkerKind::Text:
        return QString();
    case MarkerKind::Line:
        if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
            return QStringLiteral("it holds a line break, and the collector reads its page line by line");
        return QString();
    case MarkerKind::Number:
        if (!wholeNumber(value, 1, nullptr))
            return QStringLiteral("not a positive whole number");
        return QString();
    case MarkerKind::Beyond:
        if (!wholeNumber(value, 0, nullptr))
            return QStringLiteral("not a whole number from 0 up");
        return QString();
    }
    return QString();
}

}  // namespace

MarkerSet::MarkerSet(QString program, QString collector, QList<MarkerDef> defaults)
    : m_program(std::move(program)), m_collector(std::move(collector)), m_defaults(std::move(defaults))
{
}

QString MarkerSet::group() const
{
    return QStringLiteral("markers.") + m_collector;
}

Markers MarkerSet::load() const
{
    Markers m;
    m.m_set = this;
    m.m_values.reserve(m_defaults.size());
    const Reader ini(m_program);
    const QString grp = group();
    // Each pass appends exactly one value, which keeps m_values[i] in step with defaults()[i];
    // text() and describe() index by that.
    for (const MarkerDef &def : m_defaults) {
        const QString key = grp + QLatin1Char('/') + def.name;
        const QString v = ini.value(key);
        // Reader::value() gives the empty text for a missing key, an empty value and a key of a
        // faulty file alike, so all three take the default without a message here.
        if (v.isEmpty()) {
            m.m_values.append(def.value);
            continue;
        }
        if (const QString why = unusable(v, def.kind); !why.isEmpty()) {
            tell(QStringLiteral("%1: ignoring %2 in %3: %4; using the default")
                     .arg(m_program, key, ini.origin(key), why));
            m.m_values.append(def.value);
            continue;
        }
        m.m_values.append(v);
    }
    // keysOf() lists overrides as well as the file's keys, so a misspelt name is reported from
    // either place.
    for (const QString &name : ini.keysOf(grp)) {
        const bool known
            = std::any_of(m_defaults.cbegin(), m_defaults.cend(), [&](const MarkerDef &d) { return d.name == name; });
        if (!known)
            tell(QStringLiteral("%1: ignoring %2/%3 in %4: the collector has no such entry")
                     .arg(m_program, grp, name, ini.origin(grp + QLatin1Char('/') + name)));
    }
    return m;
}

QString Markers::text(QStringView name) const
{
    const QList<MarkerDef> &defs = m_set->defaults();
    for (qsizetype i = 0; i < defs.size(); ++i)
        if (defs[i].name == name)
            return m_values[i];
    Q_ASSERT_X(false, "Markers::text", "no such entry");
    return QString();
}

// Gives 0 when the text is no whole number from 0 up. load() has checked the overrides by kind,
// but a default is taken as the table has it.
qint64 Markers::number(QStringView name) const
{
    qint64 n = 0;
    wholeNumber(text(name), 0, &n);
    return n;
}

QString Markers::describe() const
{
    QString out = QLatin1Char('[') + m_set->group() + QStringLiteral("]\n");
    const QList<MarkerDef> &defs = m_set->defaults();
    for (qsizetype i = 0; i < defs.size(); ++i) {
        // Quoting turns a line break in the default into \n, which keeps the comment on one line.
        out += QStringLiteral("; ") + defs[i].name + QStringLiteral(" (default ") + quoteIniValue(defs[i].value)
            + QStringLiteral(")\n");
        out += defs[i].name + QLatin1Char('=') + quoteIniValue(m_values[i]) + QLatin1Char('\n');
    }
    return out;
}

QStringList untoldMarkerProblems(const QString &program, const QList<const MarkerSet *> &tables)
{
    QStringList names;
    // The values are dropped; load() is called for the problems it tells on the way.
    for (const MarkerSet *table : tables) {
        (void)table->load();
        names.append(table->collector());
    }
    const Reader ini(program);
    const QString prefix = QStringLiteral("markers.");
    for (const QString &group : ini.groups()) {
        if (!group.startsWith(prefix))
            continue;
        if (!names.contains(group.mid(prefix.size())))
            tell(QStringLiteral("%1: ignoring [%2] in %3: no marker table is named %4 (the tables: %5)")
                     .arg(program, group, ini.filePath(), group.mid(prefix.size()), names.join(QStringLiteral(", "))));
    }
    const QMutexLocker lock(&g_untoldMutex);
    QStringList mine;
    for (qsizetype i = 0; i < g_untold.size();) {
        // The colon keeps a program from taking the lines of another whose name merely begins with
        // its own. Lines of other programs stay queued for their windows.
        if (g_untold[i].startsWith(program + QLatin1Char(':'))) {
            mine.append(g_untold.takeAt(i));
        } else {
            ++i;
        }
    }
    return mine;
}

QString markerProblemsMessage(const QStringList &problems)
{
    if (problems.isEmpty())
        return QString();
    return QStringLiteral("设置文件里的标记设置有误，没有采用：\n") + problems.join(QLatin1Char('\n'));
}

QString quoteIniValue(const QString &value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

}  // namespace settingsfile
