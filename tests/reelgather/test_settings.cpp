// Settings come from reelgather.ini in the config directory, defaults where it is silent.

#include <settings.h>

#include <QDir>
#include <QFile>
#include <QtTest>

// Each row gets its own ini file, or none, and the four loaded values are compared as one list.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void load_data()
    {
        QTest::addColumn<QByteArray>("ini");  // nothing written when empty
        // The order must match the list built from the loaded fields in load().
        QTest::addColumn<QStringList>("expected");  // youku, site56, tudou, home

        const QStringList defaults = {"http://www.youku.com/", "http://www.56.com/", "http://www.tudou.com/",
                                      "http://www.kesto.com"};
        QTest::newRow("no file") << QByteArray() << defaults;
        QTest::newRow("every key") << QByteArray("[sites]\nyouku=http://y.test/\nsite56=http://f.test/\n"
                                                 "tudou=https://t.test/\n[about]\nhome=http://h.test\n")
                                   << QStringList{"http://y.test/", "http://f.test/", "https://t.test/",
                                                  "http://h.test"};
        QTest::newRow("one key, the rest default")
            << QByteArray("[sites]\ntudou=http://t.test/\n")
            << QStringList{"http://www.youku.com/", "http://www.56.com/", "http://t.test/", "http://www.kesto.com"};
        QTest::newRow("base without its closing slash")
            << QByteArray("[sites]\nyouku=http://y.test\n[about]\nhome=http://h.test\n")
            << QStringList{"http://y.test/", "http://www.56.com/", "http://www.tudou.com/", "http://h.test"};
        // A key that is present but empty counts as absent.
        QTest::newRow("empty values") << QByteArray("[sites]\nyouku=\nsite56=\n[about]\nhome=\n") << defaults;
        // QSettings reads [General] as keys without a group, so youku here is not sites/youku.
        QTest::newRow("keys outside their groups")
            << QByteArray("[General]\nyouku=http://y.test/\nhome=http://h.test\n") << defaults;
    }
    void load()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, expected);

        // A directory of its own per row: settings files are cached by path.
        const QString dir = m_configHome + QStringLiteral("/") + QString::fromUtf8(QTest::currentDataTag());
        // Must be set before filePath() is called, since the expected path lies under this row's
        // directory.
        qputenv("XDG_CONFIG_HOME", dir.toUtf8());
        const QString path = reel::Settings::filePath();
        QCOMPARE(path, dir + QStringLiteral("/reelgather.ini"));
        // A failed check returns before the removal at the end, so a file may remain from an
        // earlier run.
        QFile::remove(path);
        if (!ini.isEmpty()) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            // Leaving this block closes the file and flushes it to disk before load() reads it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ini);
        }
        const reel::Settings s = reel::Settings::load();
        QCOMPARE((QStringList{s.youku, s.site56, s.tudou, s.home}), expected);
        QFile::remove(path);
    }

private:
    // Read once at construction, because load() overwrites the variable; rereading it would nest
    // each row's directory in the previous one.
    const QString m_configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
