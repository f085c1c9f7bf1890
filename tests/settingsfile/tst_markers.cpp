// A collector's marker table read with the user's overrides: the quoting rule of the
// settings file, unusable values, and the pasteable description.
#include "settingsfile/markers.h"
#include "settingsfile/settingsfile.h"
#include "stderrcapture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using settingsfile::MarkerDef;
using settingsfile::MarkerKind;
using settingsfile::MarkerSet;

// The overrides set here belong to the whole process, not to a MarkerSet. Each table therefore
// gets a program name of its own, and cleanup() drops the overrides after every test and every
// data row.
class TestMarkers : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts up through the whole run, giving markertest1, markertest2 and so on, so no table
    // meets the file of an earlier one.
    int m_serial = 0;

    // A table whose program reads a settings file of its own holding text.
    MarkerSet tableReading(const QByteArray &ini)
    {
        const QString program = QStringLiteral("markertest%1").arg(++m_serial);
        const QString path = m_dir.filePath(program + QStringLiteral(".ini"));
        QFile f(path);
        // QVERIFY returns without a value and cannot be used in a function that returns a
        // MarkerSet, so a failure here ends the program.
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        f.write(ini);
        // Closing writes out what QFile still buffers; the table would otherwise read a short or
        // empty file.
        f.close();
        settingsfile::setFileOverride(program, path);
        // The site name makes the section [markers.site]. The table has one entry of each kind, so
        // tests can rely on the defaults title=", <li> and 16.
        return MarkerSet(program, QStringLiteral("site"),
                         {{QStringLiteral("titleStart"), QStringLiteral("title=\"")},
                          {QStringLiteral("lineMark"), QStringLiteral("<li>"), MarkerKind::Line},
                          {QStringLiteral("perPage"), QStringLiteral("16"), MarkerKind::Number}});
    }

private slots:
    // A FIFO (or any file that is no plain file) at the default path is a file that
    // cannot be read, as --config has it; opening it would wait for a writer for ever.
    void irregularFileAtTheDefaultPath_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << QStringLiteral("fifo");
        QTest::newRow("folder") << QStringLiteral("folder");
    }
    void irregularFileAtTheDefaultPath()
    {
        QFETCH(QString, kind);
        // For an unset variable this is empty, and so it is put back as empty, which the XDG rules
        // treat like unset.
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        const QString home = m_dir.filePath(QStringLiteral("home-") + kind);
        QVERIFY(QDir().mkpath(home));
        // Has to be set before path() is asked, since the default path is worked out from it.
        qputenv("XDG_CONFIG_HOME", home.toUtf8());
        const QString program = QStringLiteral("irregular") + kind;
        const QString path = settingsfile::path(program);
        QCOMPARE(path, home + u'/' + program + QStringLiteral(".ini"));
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QDir().mkpath(path));
        // Reads on a second thread, so that a read that blocks can be noticed here. It only
        // returns what it saw; the comparing is left to the test's own thread.
        auto read = std::async(std::launch::async, [&] {
            const settingsfile::Reader ini(program);
            return QStringList{ini.fault(), ini.value(QStringLiteral("sites/x")),
                               QString::number(ini.keysOf(QStringLiteral("sites")).size())};
        });
        if (read.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Let the reader go, so that the test ends and says why.
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            read.wait();
            qputenv("XDG_CONFIG_HOME", saved);
            QFAIL("reading the settings waited on the file");
        }
        // Put back before the comparison, because a failing QCOMPARE leaves the function and later
        // tests would run with the changed folder.
        qputenv("XDG_CONFIG_HOME", saved);
        QCOMPARE(read.get(), (QStringList{QStringLiteral("cannot be read"), QString(), QStringLiteral("0")}));
    }
    void cleanup() { settingsfile::clearOverrides(); }

    // The C++ escapes come on top of those of the file. In the first row the file holds
    // "class=\"ep\"" with its outer quotes and backslashes, and the value read is class="ep".
    void valueAsWritten_data()
    {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("expected");
        QTest::newRow("quoted quote") << QByteArray("\"class=\\\"ep\\\"\"") << QStringLiteral("class=\"ep\"");
        QTest::newRow("quoted backslash") << QByteArray("\"a\\\\b\"") << QStringLiteral("a\\b");
        QTest::newRow("quoted semicolon") << QByteArray("\"a;b\"") << QStringLiteral("a;b");
        QTest::newRow("unquoted semicolon starts a comment") << QByteArray("a;b") << QStringLiteral("a");
        QTest::newRow("quoted spaces kept") << QByteArray("\"  ep  \"") << QStringLiteral("  ep  ");
        QTest::newRow("unquoted spaces trimmed") << QByteArray("  ep  ") << QStringLiteral("ep");
        QTest::newRow("unquoted quotes vanish") << QByteArray("class=\"ep\"") << QStringLiteral("class=ep");
        // QSettings on its own would split such a value into a list; a marker has to stay one
        // text.
        QTest::newRow("unquoted comma") << QByteArray("a,b") << QStringLiteral("a,b");
        QTest::newRow("CJK") << QByteArray("\"[\xe5\x85\xb1\"") << QStringLiteral("[共");
        QTest::newRow("empty takes the default") << QByteArray("") << QStringLiteral("title=\"");
    }
    void valueAsWritten()
    {
        QFETCH(QByteArray, written);
        QFETCH(QString, expected);
        const MarkerSet set = tableReading("[markers.site]\ntitleStart=" + written + "\n");
        QCOMPARE(set.load().text(u"titleStart"), expected);
    }

    void describeReadsBackAsItIs()
    {
        // Holds everything the quoting has to carry: spaces and a tab at the ends, quotes, a
        // backslash, a semicolon, a comma and Chinese text.
        const QString tricky = QStringLiteral("  \"引号\" \\ ; , 第五集\t ");
        MarkerSet set = tableReading("");
        // Set as an override and so never read from a file, which leaves all the quoting to
        // describe().
        settingsfile::setValueOverride(set.program(), QStringLiteral("markers.site/titleStart"), tricky);
        const QString described = set.load().describe();
        QVERIFY2(described.startsWith(QStringLiteral("[markers.site]\n")), qPrintable(described));
        QVERIFY2(described.contains(QStringLiteral("; perPage (default \"16\")\nperPage=\"16\"\n")),
                 qPrintable(described));

        // Without this the override would still supply the title, and the pasted text would not be
        // tested at all.
        settingsfile::clearOverrides();
        const MarkerSet pasted = tableReading(described.toUtf8());
        QCOMPARE(pasted.load().text(u"titleStart"), tricky);
        // describe() writes numbers in quotes as well, so a quoted "16" must read back as the
        // number 16.
        QCOMPARE(pasted.load().number(u"perPage"), 16);
    }

    void unusableValueTakesDefault_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << QByteArray("perPage=0") << QStringLiteral("perPage") << QStringLiteral("16");
        QTest::newRow("negative") << QByteArray("perPage=-3") << QStringLiteral("perPage") << QStringLiteral("16");
        QTest::newRow("text") << QByteArray("perPage=many") << QStringLiteral("perPage") << QStringLiteral("16");
        QTest::newRow("fraction") << QByteArray("perPage=2.5") << QStringLiteral("perPage") << QStringLiteral("16");
        // The file holds a backslash and an n, which stand for a line break inside quotes. A
        // marker of the Line kind cannot contain one, so the default <li> is used.
        QTest::newRow("line break") << QByteArray("lineMark=\"<li>\\n\"") << QStringLiteral("lineMark")
                                    << QStringLiteral("<li>");
    }
    void unusableValueTakesDefault()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const MarkerSet set = tableReading("[markers.site]\n" + entry + "\n");
        // Must exist before the first load(), which is when the message is written.
        testsupport::StderrCapture err;
        QCOMPARE(set.load().text(name), expected);
        QCOMPARE(set.load().text(name), expected);  // told once, not at every run
        // Picks only the lines that begin with the program's name and a colon, so other output on
        // stderr does not disturb the count.
        const QList<QByteArray> told = err.linesStartingWith(set.program().toUtf8() + ':');
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.front().contains(("markers.site/" + name).toUtf8()), told.front().constData());
    }

    void overrideBeatsFileBeatsDefault()
    {
        const MarkerSet set = tableReading("[markers.site]\nperPage=25\nlineMark=\"<dd>\"\n");
        // perPage now has three values, 40 from the override, 25 from the file and 16 from the
        // table, and 40 wins. lineMark has only the last two, titleStart only its default.
        settingsfile::setValueOverride(set.program(), QStringLiteral("markers.site/perPage"), QStringLiteral("40"));
        const settingsfile::Markers m = set.load();
        QCOMPARE(m.number(u"perPage"), 40);
        QCOMPARE(m.text(u"lineMark"), QStringLiteral("<dd>"));
        QCOMPARE(m.text(u"titleStart"), QStringLiteral("title=\""));
    }

    void unknownEntryIsTold()
    {
        // The misspelt name is deliberate: it matches no entry of the table, and without a message
        // the user would only see that the setting has no effect.
        const MarkerSet set = tableReading("[markers.site]\ntitelStart=x\n");
        testsupport::StderrCapture err;
        set.load();
        const QList<QByteArray> told = err.linesStartingWith(set.program().toUtf8() + ':');
        QCOMPARE(told.size(), 1);
        QVERIFY(told.front().contains("titelStart"));
    }
};

QTEST_GUILESS_MAIN(TestMarkers)
#include "tst_markers.moc"
