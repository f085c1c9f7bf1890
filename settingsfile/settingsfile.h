#pragma once
// The checks every program makes on its settings file: whether QSettings could use the
// file at all, and telling the user once about each setting that was passed over.

#include <QString>
#include <QStringList>

class QSettings;

namespace settingsfile {

// Why QSettings finds the file unusable ("not a valid settings file", "cannot be
// read"), or the empty text when it is fine.
QString fileFault(QSettings &ini);

// Writes the line to standard error the first time it is given in this process, and
// then returns true. Settings are read again for every window and run; the user hears
// of each problem once.
bool warnOnce(const QString &line);

}  // namespace settingsfile

namespace settingsfile {

// Where a program keeps its settings: ${XDG_CONFIG_HOME:-~/.config}/<program>.ini, or
// the file set with setFileOverride() for that program.
QString path(const QString &program);

// For the command-line collector: read the settings of a program from another file,
// and give single keys ("group/key") a value of their own for this process. Both take
// effect for every settings read that follows; a key override wins over the file.
void setFileOverride(const QString &program, const QString &file);
// origin names where the value came from in messages ("--set", "--connections").
void setValueOverride(const QString &program, const QString &key, const QString &value,
                      const QString &origin = QStringLiteral("--set"));
void clearOverrides();

// A program's settings file opened for reading, with the overrides above in force.
// value() gives the text of a key ("group/key"), or the empty text where neither an
// override nor the file has one.
class Reader {
public:
    explicit Reader(const QString &program);
    // A file of no program's, by its path (the command-line collector's site rules), with
    // no overrides.
    struct AtPath {};
    Reader(AtPath, const QString &file);
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    QString filePath() const;
    // Where the value of key comes from, for a message: the override's origin ("--set")
    // or the file's path.
    QString origin(const QString &key) const;
    // fileFault() of the file; the empty text when it is fine or missing.
    QString fault() const;
    QString value(const QString &key) const;
    bool contains(const QString &key) const;
    // Keys of one group ("markers.youku") that the file or an override names.
    QStringList keysOf(const QString &group) const;
    // The groups that the file or an override names, each once.
    QStringList groups() const;

private:
    struct Impl;
    Impl *m;
};

}  // namespace settingsfile
