// Settings come from reelgather.ini in the config directory, defaults where it is silent
// or wrong; what is wrong is told once on standard error.

#include "reelgather/settings.h"
#include "settingsfile/settingsfile.h"

#include <stderrcapture.h>

#include <QDir>
#include <QFile>
#include <QtTest>

using reelgather::SiteKey;

// Each test points XDG_CONFIG_HOME at a subdirectory of its own, writes a reelgather.ini there,
// loads the settings and compares the addresses that come back. The variable has to be set before
// settingsfile::path() is asked for the file, since the path follows from it. The table-driven
// test covers single files and what is told about them, and the other two change the file between
// loads within one process. Environment, remembered faults and overrides are shared by the whole
// process, so the tests stay apart through their separate directories and by clearing the
// overrides.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    // A wrong address costs only its own key, while a file that is malformed or unreadable costs
    // all of them, even lines that are well formed. Missing and empty values fall back to the
    // defaults without a message.
    void load_data()
    {
        QTest::addColumn<QByteArray>("ini");        // nothing written when empty; "<folder>": a folder at the path
        QTest::addColumn<QStringList>("expected");  // youku, site56, tudou, home
        QTest::addColumn<QStringList>("told");      // lines on standard error, {path} for the file's path

        const QStringList defaults
            = {"http://www.youku.com/", "http://www.56.com/", "http://www.tudou.com/", "http://www.kesto.com"};
        // Filled in two steps: %1 takes the key here, while {path} stays until load() knows the
        // directory of its row.
        const QString badAddress
            = QStringLiteral("reelgather: ignoring %1 in {path}: not an absolute http or https address");
        const QStringList badYouku = {badAddress.arg("sites/youku")};
        const QStringList malformed = {"reelgather: ignoring {path}: not a valid settings file; using the defaults"};
        QTest::newRow("no file") << QByteArray() << defaults << QStringList();
        QTest::newRow("every key") << QByteArray("[sites]\nyouku=http://y.test/\nsite56=http://f.test/\n"
                                                 "tudou=https://t.test/\n[about]\nhome=http://h.test\n")
                                   << QStringList{"http://y.test/", "http://f.test/", "https://t.test/",
                                                  "http://h.test"}
                                   << QStringList();
        QTest::newRow("one key, the rest default")
            << QByteArray("[sites]\ntudou=http://t.test/\n")
            << QStringList{"http://www.youku.com/", "http://www.56.com/", "http://t.test/", "http://www.kesto.com"}
            << QStringList();
        QTest::newRow("base without its closing slash")
            << QByteArray("[sites]\nyouku=http://y.test\n[about]\nhome=http://h.test\n")
            << QStringList{"http://y.test/", "http://www.56.com/", "http://www.tudou.com/", "http://h.test"}
            << QStringList();
        QTest::newRow("empty values") << QByteArray("[sites]\nyouku=\nsite56=\n[about]\nhome=\n") << defaults
                                      << QStringList();
        // The key names are right but the group is not, so neither value is taken and nothing is
        // told.
        QTest::newRow("keys outside their groups")
            << QByteArray("[General]\nyouku=http://y.test/\nhome=http://h.test\n") << defaults << QStringList();

        QTest::newRow("malformed: unterminated group")
            << QByteArray("[sites]\ntudou=http://t.test/\n[about\nhome=http://h.test\n") << defaults << malformed;
        // The length is passed because the data holds zero bytes, at which a QByteArray built from
        // the bare pointer would end.
        QTest::newRow("malformed: binary garbage")
            << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe\x01", 18) << defaults << malformed;
        QTest::newRow("cannot be read: a folder at the path")
            << QByteArray("<folder>") << defaults
            << QStringList{"reelgather: ignoring {path}: cannot be read; using the defaults"};
        QTest::newRow("file:///etc/passwd")
            << QByteArray("[sites]\nyouku=file:///etc/passwd\n") << defaults << badYouku;
        QTest::newRow("ftp://x/") << QByteArray("[sites]\nyouku=ftp://x/\n") << defaults << badYouku;
        QTest::newRow("javascript:alert(1)")
            << QByteArray("[sites]\nyouku=javascript:alert(1)\n") << defaults << badYouku;
        QTest::newRow("relative www.x.com/") << QByteArray("[sites]\nyouku=www.x.com/\n") << defaults << badYouku;
        QTest::newRow("empty host http://") << QByteArray("[sites]\nyouku=http://\n") << defaults << badYouku;
        // The home address passes the same check as the site bases, and its refusal leaves the
        // good tudou line of the same file in force.
        QTest::newRow("home the shell would open")
            << QByteArray("[sites]\ntudou=https://t.test/\n[about]\nhome=javascript:alert(1)\n")
            << QStringList{"http://www.youku.com/", "http://www.56.com/", "https://t.test/", "http://www.kesto.com"}
            << QStringList{badAddress.arg("about/home")};
        // Messages are expected in the order youku, tudou, and the good values between them still
        // count.
        QTest::newRow("bad ones beside good ones")
            << QByteArray("[sites]\nyouku=http://\nsite56=http://f.test\ntudou=file:///etc/passwd\n"
                          "[about]\nhome=https://h.test\n")
            << QStringList{"http://www.youku.com/", "http://f.test/", "http://www.tudou.com/", "https://h.test"}
            << QStringList{badAddress.arg("sites/youku"), badAddress.arg("sites/tudou")};
    }
    void load()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, told);

        // A directory of its own per row: settings files are cached by path, and each
        // problem is told once per process.
        const QString dir = m_configHome + QStringLiteral("/")
            + QString::fromUtf8(QTest::currentDataTag())
                  .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        qputenv("XDG_CONFIG_HOME", dir.toUtf8());
        const QString path = settingsfile::path(QStringLiteral("reelgather"));
        QCOMPARE(path, dir + QStringLiteral("/reelgather.ini"));
        // Whatever an earlier run left at the path goes first, be it a file or a folder; each call
        // deals with one of the two.
        QFile::remove(path);
        QDir(path).removeRecursively();
        if (ini == "<folder>") {
            QVERIFY(QDir().mkpath(path));
        } else if (!ini.isEmpty()) {
            // Reached only when there is something to write, so in the "no file" row the path
            // stays empty.
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ini);
        }
        // Has to stand before the first load, which is the one that tells the problems.
        testsupport::StderrCapture capture;
        const reelgather::Settings s = reelgather::Settings::load();
        // The window loads them again; the problems are not told again.
        const reelgather::Settings again = reelgather::Settings::load();
        const QList<QByteArray> lines = capture.linesStartingWith("reelgather:");
        // The extra parentheses keep the macro from splitting its argument at the commas inside
        // the braces.
        QCOMPARE((QStringList{s.base(SiteKey::Youku), s.base(SiteKey::Site56), s.base(SiteKey::Tudou), s.home}),
                 expected);
        QCOMPARE((QStringList{again.base(SiteKey::Youku), again.base(SiteKey::Site56), again.base(SiteKey::Tudou),
                              again.home}),
                 expected);
        QStringList toldLines;
        for (const QByteArray &line : lines)
            toldLines.append(QString::fromLocal8Bit(line));
        // Works on this row's fetched copy, so the table keeps its placeholder.
        told.replaceInStrings(QStringLiteral("{path}"), path);
        QCOMPARE(toldLines, told);
        QFile::remove(path);
        QDir(path).removeRecursively();
    }

    // The fault is remembered only while the file stays as it was.
    void mendedFileIsReadAgain()
    {
        // Keeps the expected complaint about the malformed file out of the test's output; nothing
        // reads it.
        const testsupport::StderrCapture quiet;
        const QString dir = m_configHome + QStringLiteral("/mended");
        qputenv("XDG_CONFIG_HOME", dir.toUtf8());
        QVERIFY(QDir().mkpath(dir));
        const QString path = settingsfile::path(QStringLiteral("reelgather"));
        // The file closes when the lambda returns, so the bytes are on disk before the next load.
        auto write = [&](const QByteArray &bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        };
        // The tudou line is sound, yet the unclosed group after it makes the whole file count for
        // nothing.
        write("[sites]\ntudou=http://t.test/\n[about\n");
        QCOMPARE(reelgather::Settings::load().base(SiteKey::Tudou), QStringLiteral("http://www.tudou.com/"));
        write("[sites]\ntudou=http://mended.test/\n");
        QCOMPARE(reelgather::Settings::load().base(SiteKey::Tudou), QStringLiteral("http://mended.test/"));
        QFile::remove(path);
    }

    // What the command-line collector sets for one run wins over the file, and still
    // counts where the file is unusable; a file set in its place is read instead.
    void overrides()
    {
        const testsupport::StderrCapture quiet;
        const QString dir = m_configHome + QStringLiteral("/overrides");
        qputenv("XDG_CONFIG_HOME", dir.toUtf8());
        QVERIFY(QDir().mkpath(dir));
        const QString path = settingsfile::path(QStringLiteral("reelgather"));
        auto write = [&](const QString &file, const QByteArray &bytes) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        };
        write(path, "[sites]\nyouku=http://file.test/\ntudou=http://t.test/\n");
        // Given without a closing slash, to show that an override is completed like a value from
        // the file.
        settingsfile::setValueOverride(QStringLiteral("reelgather"), QStringLiteral("sites/youku"),
                                       QStringLiteral("http://override.test"));
        reelgather::Settings s = reelgather::Settings::load();
        QCOMPARE(s.base(SiteKey::Youku), QStringLiteral("http://override.test/"));
        QCOMPARE(s.base(SiteKey::Tudou), QStringLiteral("http://t.test/"));

        write(path, "[sites]\ntudou=http://t.test/\n[about\n");
        s = reelgather::Settings::load();
        QCOMPARE(s.base(SiteKey::Youku), QStringLiteral("http://override.test/"));
        QCOMPARE(s.base(SiteKey::Tudou), QStringLiteral("http://www.tudou.com/"));

        const QString other = dir + QStringLiteral("/other.ini");
        write(other, "[about]\nhome=http://other.test\n");
        // Youku is not in this file, so its value below shows that the single-value override
        // outlasts the change of file.
        settingsfile::setFileOverride(QStringLiteral("reelgather"), other);
        s = reelgather::Settings::load();
        QCOMPARE(s.home, QStringLiteral("http://other.test"));
        QCOMPARE(s.base(SiteKey::Youku), QStringLiteral("http://override.test/"));
        // Overrides would otherwise reach into any later load in the process. With them gone youku
        // is back at its default, as the file at path is still the malformed one.
        settingsfile::clearOverrides();
        QCOMPARE(reelgather::Settings::load().base(SiteKey::Youku), QStringLiteral("http://www.youku.com/"));
        QFile::remove(path);
        QFile::remove(other);
    }

private:
    // Read when the object is built, before a test replaces the variable; read later, it would
    // give the previous test's directory and nest the next one inside it.
    const QString m_configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
};

// Runs on a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
