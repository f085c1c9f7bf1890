// clipharvest.ini: defaults where the file is silent or wrong, and what is wrong told
// once on standard error. Only the base addresses are checked as addresses: the notes
// are only shown, and the scratch file's setting is a path.

#include "settingsfile/settingsfile.h"
#include "clipharvest/settings.h"
#include "stderrcapture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace clipharvest;

// Runs loadSettings() on a file written for each row and compares the seven strings it returns,
// and the lines it puts on standard error, with the row's expectations. useFolder() comes first in
// each case, since it points XDG_CONFIG_HOME at a new folder and yields the path to write to;
// cleanup() then restores the variable. The load runs twice per row to show that the values repeat
// while the complaints do not. A separate case rewrites one file in place to show that a mended
// file is taken up.
class TestSettings : public QObject {
    Q_OBJECT

    const QString m_configHome = qEnvironmentVariable("XDG_CONFIG_HOME");

    // A folder of its own per case: QSettings caches files by path, and each problem
    // is told once per process.
    QString useFolder(QString name)
    {
        const QString dir = m_configHome + QStringLiteral("/")
            + name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        // This must come before settingsfile::path(), whose answer has to lie in the new folder.
        // The folder is created too, because QFile::open() does not make missing parents.
        qputenv("XDG_CONFIG_HOME", dir.toUtf8());
        QDir().mkpath(dir);
        const QString path = settingsfile::path(QStringLiteral("clipharvest"));
        // An empty result means that the settings path did not follow XDG_CONFIG_HOME. Callers
        // check for it before they delete or write, so a settings file elsewhere is left alone.
        return path.startsWith(dir) ? path : QString();
    }

private slots:
    // Qt Test calls this after every row, also after a failed one. m_configHome was read when the
    // object was built, before any case changed the variable.
    void cleanup() { qputenv("XDG_CONFIG_HOME", m_configHome.toUtf8()); }

    void load_data()
    {
        QTest::addColumn<QByteArray>("ini");        // nothing written when empty; "<folder>": a folder at the path
        QTest::addColumn<QStringList>("expected");  // site56, tudou, sina, youku, info1, info2, scratch
        QTest::addColumn<QStringList>("told");      // lines on standard error, {path} for the file's path

        // The order must match the list that load() builds from the Settings fields. "{scratch}"
        // is filled in there from defaultScratchPath().
        const QStringList defaults = {"http://www.56.com/",
                                      "http://www.tudou.com/",
                                      "http://you.video.sina.com.cn/",
                                      "http://www.youku.com/",
                                      "http://www.imdb.com/",
                                      "http://www.mtime.com/",
                                      "{scratch}"};
        // {path} stays open here because the rows are built before load() picks a folder for each
        // of them.
        const QString bad
            = QStringLiteral("clipharvest: ignoring sites/%1 in {path}: not an absolute http or https address");
        const QStringList badSina = {bad.arg("sina")};
        const QStringList malformed = {"clipharvest: ignoring {path}: not a valid settings file; using the defaults"};

        QTest::newRow("no file") << QByteArray() << defaults << QStringList();
        QTest::newRow("good values kept")
            << QByteArray("[sites]\nsite56=http://f.test/\ntudou=https://t.test/\nsina=http://s.test:81/\n"
                          "youku=http://y.test/\n[notes]\ninfo1=http://i1.test/\ninfo2=http://i2.test/\n"
                          "[files]\nscratch=/var/scratch.txt\n")
            << QStringList{"http://f.test/",  "https://t.test/", "http://s.test:81/", "http://y.test/",
                           "http://i1.test/", "http://i2.test/", "/var/scratch.txt"}
            << QStringList();
        QTest::newRow("notes and the scratch path are not addresses")
            << QByteArray("[notes]\ninfo1=javascript:alert(1)\ninfo2=www.x.com/\n[files]\nscratch=scratch.txt\n")
            << QStringList{defaults[0],           defaults[1],  defaults[2],  defaults[3],
                           "javascript:alert(1)", "www.x.com/", "scratch.txt"}
            << QStringList();
        // The sina line stands before the broken group and is well formed, yet the default is
        // expected: a malformed file is dropped whole, not from the fault on.
        QTest::newRow("malformed: unterminated group")
            << QByteArray("[sites]\nsina=http://s.test/\n[sites\nyouku=http://y.test/\n") << defaults << malformed;
        // The length is given because the data holds zero bytes; without it the array would end at
        // the first one, after 8 of the 18 bytes.
        QTest::newRow("malformed: binary garbage")
            << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18) << defaults << malformed;
        QTest::newRow("malformed: garbage after good keys")
            << QByteArray("[files]\nscratch=/var/s.txt\n[sites]\nsina=http://s.test/\n\x01\x02\x03\n") << defaults
            << malformed;
        QTest::newRow("cannot be read: a folder at the path")
            << QByteArray("<folder>") << defaults
            << QStringList{"clipharvest: ignoring {path}: cannot be read; using the defaults"};
        QTest::newRow("file:///etc/passwd") << QByteArray("[sites]\nsina=file:///etc/passwd\n") << defaults << badSina;
        QTest::newRow("ftp://x/") << QByteArray("[sites]\nsina=ftp://x/\n") << defaults << badSina;
        QTest::newRow("javascript:alert(1)")
            << QByteArray("[sites]\nsina=javascript:alert(1)\n") << defaults << badSina;
        QTest::newRow("relative www.x.com/") << QByteArray("[sites]\nsina=www.x.com/\n") << defaults << badSina;
        // The scheme alone is right here, so this row fails on the missing host.
        QTest::newRow("empty host http://") << QByteArray("[sites]\nsina=http://\n") << defaults << badSina;
        QTest::newRow("bad ones beside good ones")
            << QByteArray(
                   "[sites]\nsite56=http:///56\ntudou=http://t.test/\nsina=http://s.test/\nyouku=data:text/plain\n")
            << QStringList{defaults[0], "http://t.test/", "http://s.test/", defaults[3],
                           defaults[4], defaults[5],      defaults[6]}
            << QStringList{bad.arg("site56"), bad.arg("youku")};
    }
    void load()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, told);

        const QString path = useFolder(QString::fromUtf8(QTest::currentDataTag()));
        QVERIFY(!path.isEmpty());
        // An earlier run that stopped at a failed check may have left a file or a folder at this
        // path, so both kinds are removed.
        QFile::remove(path);
        QDir(path).removeRecursively();
        if (ini == "<folder>") {
            QVERIFY(QDir().mkpath(path));
        } else if (!ini.isEmpty()) {
            // f closes at the end of this block, which puts the bytes on disk before
            // loadSettings() reads them.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ini);
        }
        // The capture starts before the first load and covers both, so a problem told twice would
        // show as an extra line.
        testsupport::StderrCapture capture;
        const Settings s = loadSettings();
        // Every window loads them again; the problems are not told again.
        const Settings again = loadSettings();
        const QList<QByteArray> lines = capture.linesStartingWith("clipharvest:");

        expected.replaceInStrings(QStringLiteral("{scratch}"), defaultScratchPath());
        QCOMPARE((QStringList{s.site56, s.tudou, s.sina, s.youku, s.info1, s.info2, s.scratch}), expected);
        QCOMPARE(
            (QStringList{again.site56, again.tudou, again.sina, again.youku, again.info1, again.info2, again.scratch}),
            expected);
        QStringList toldLines;
        for (const QByteArray &line : lines)
            toldLines.append(QString::fromLocal8Bit(line));
        told.replaceInStrings(QStringLiteral("{path}"), path);
        QCOMPARE(toldLines, told);
        QFile::remove(path);
        QDir(path).removeRecursively();
    }

    // The fault is remembered only while the file stays as it was.
    void mendedFileIsReadAgain()
    {
        const testsupport::StderrCapture quiet;
        const QString path = useFolder(QStringLiteral("mended"));
        QVERIFY(!path.isEmpty());
        // The same path is rewritten on purpose, as a new one would not show whether the earlier
        // fault is forgotten. The file is closed when the lambda returns, before the next load.
        auto write = [&](const QByteArray &bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        };
        write("[sites]\nsina=http://s.test/\n[sites\n");
        QCOMPARE(loadSettings().sina, QStringLiteral("http://you.video.sina.com.cn/"));
        // The new text also differs in length, 33 bytes against 35, so the change does not show in
        // the time stamp alone.
        write("[sites]\nsina=http://mended.test/\n");
        QCOMPARE(loadSettings().sina, QStringLiteral("http://mended.test/"));
        QFile::remove(path);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
