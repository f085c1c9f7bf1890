#pragma once
// A collector's fixed texts (its markers, the fixed pieces of the addresses it builds,
// the offsets tied to a marker, the entries per list page) in one named table, with
// the user's overrides from the program's settings file: when a site renames a class
// or a path, the user writes the new text into a [markers.<collector>] group instead
// of waiting for a rebuild.
//
//   [markers.sina]
//   countStart="[共"
//
// A missing or empty value takes the default; a value the collector cannot use (a
// number that is not a whole number in its range, a line break where the collector splits
// on lines) takes the default, said once on standard error.

#include <QList>
#include <QString>

namespace settingsfile {

enum class MarkerKind {
    Text,    // any text but the empty one
    Line,    // text without CR or LF: the collector splits its page on line breaks
    Number,  // a positive whole number (an offset, entries per page)
    // A whole number from 0 up: how many units lie between the end of the marker
    // before it and what is cut. Counted from the marker's end, so that a renamed
    // marker of another length needs no new offset.
    Beyond,
};

struct MarkerDef {
    QString name;
    QString value;  // the default
    MarkerKind kind = MarkerKind::Text;
};

class Markers;

// The table of one collector, built once in its site file, in step order.
class MarkerSet {
public:
    MarkerSet(QString program, QString collector, QList<MarkerDef> defaults);

    const QString &program() const { return m_program; }
    const QString &collector() const { return m_collector; }
    // "markers.<collector>", the group of the settings file.
    QString group() const;
    const QList<MarkerDef> &defaults() const { return m_defaults; }

    // The values in force now: the defaults with the settings file's usable values
    // (and the process's overrides, see settingsfile::setValueOverride) over them.
    Markers load() const;

private:
    QString m_program;
    QString m_collector;
    QList<MarkerDef> m_defaults;
};

class Markers {
public:
    // The value of an entry the table defines; a name it does not define is a
    // programming error (asserted) and gives the empty text.
    QString text(QStringView name) const;
    qint64 number(QStringView name) const;

    // The table as lines that can be pasted into the settings file as they stand: the
    // group header, then for each entry a comment with its default and the entry
    // with the value in force. Values are always quoted, with \" and \\ inside.
    QString describe() const;

    const MarkerSet &set() const { return *m_set; }

private:
    friend class MarkerSet;
    const MarkerSet *m_set = nullptr;
    QList<QString> m_values;  // in the order of the set's defaults
};

// A value as the settings file must hold it to read back as the same text.
QString quoteIniValue(const QString &value);

// For a window, at each command: reads every table of the program (as its collectors
// will) and looks for [markers.<name>] groups of its settings file that name none of
// them. Gives the problems found that no window of this process was told of before,
// one line each naming the file and the entry or group, as standard error has them;
// each problem is told once per process, and on standard error too.
QStringList untoldMarkerProblems(const QString &program, const QList<const MarkerSet *> &tables);

// The message box text for such problems, empty when there are none.
QString markerProblemsMessage(const QStringList &problems);

}  // namespace settingsfile
