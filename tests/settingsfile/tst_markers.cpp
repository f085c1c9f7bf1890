// A collector's marker table read with the user's overrides: the quoting rule of the
// settings file, unusable values, and the pasteable description.
#include "settingsfile/markers.h"
#include "settingsfile/settingsfile.h"
#include "stderrcapture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using settingsfile::MarkerDef;
using settingsfile::MarkerKind;
using settingsfile::MarkerSet;

class TestMarkers : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_serial = 0;

    // A table whose program reads a settings file of its own holding text.
    MarkerSet tableReading(const QByteArray &ini)
    {
        const QString program = QStringLiteral("markertest%1").arg(++m_serial);
        const QString path = m_dir.filePath(program + QStringLiteral(".ini"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        f.write(ini);
        f.close();
        settingsfile::setFileOverride(program, path);
        return MarkerSet(program, QStringLiteral("site"),
                         {{QStringLiteral("titleStart"), QStringLiteral("title=\"")},
                          {QStringLiteral("lineMark"), QStringLiteral("<li>"), MarkerKind::Line},
                          {QStringLiteral("perPage"), QStringLiteral("16"), MarkerKind::Number}});
    }

private slots:
    void cleanup() { settingsfile::clearOverrides(); }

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
        const QString tricky = QStringLiteral("  \"引号\" \\ ; , 第五集\t ");
        MarkerSet set = tableReading("");
        settingsfile::setValueOverride(set.program(), QStringLiteral("markers.site/titleStart"), tricky);
        const QString described = set.load().describe();
        QVERIFY2(described.startsWith(QStringLiteral("[markers.site]\n")), qPrintable(described));
        QVERIFY2(described.contains(QStringLiteral("; perPage (default \"16\")\nperPage=\"16\"\n")), qPrintable(described));

        settingsfile::clearOverrides();
        const MarkerSet pasted = tableReading(described.toUtf8());
        QCOMPARE(pasted.load().text(u"titleStart"), tricky);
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
        QTest::newRow("line break") << QByteArray("lineMark=\"<li>\\n\"") << QStringLiteral("lineMark")
                                    << QStringLiteral("<li>");
    }
    void unusableValueTakesDefault()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const MarkerSet set = tableReading("[markers.site]\n" + entry + "\n");
        testsupport::StderrCapture err;
        QCOMPARE(set.load().text(name), expected);
        QCOMPARE(set.load().text(name), expected);  // told once, not at every run
        const QList<QByteArray> told = err.linesStartingWith(set.program().toUtf8() + ':');
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.front().contains(("markers.site/" + name).toUtf8()), told.front().constData());
    }

    void overrideBeatsFileBeatsDefault()
    {
        const MarkerSet set = tableReading("[markers.site]\nperPage=25\nlineMark=\"<dd>\"\n");
        settingsfile::setValueOverride(set.program(), QStringLiteral("markers.site/perPage"), QStringLiteral("40"));
        const settingsfile::Markers m = set.load();
        QCOMPARE(m.number(u"perPage"), 40);
        QCOMPARE(m.text(u"lineMark"), QStringLiteral("<dd>"));
        QCOMPARE(m.text(u"titleStart"), QStringLiteral("title=\""));
    }

    void unknownEntryIsTold()
    {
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
