// episodelines --markers: the table names, and each table as INI lines that read back
// to the values in force; --set shows in the value in force and reaches the collector.

#include "runner.h"

#include "clipharvest/markertables.h"
#include "flvpicker/markertables.h"
#include "flvpicker/sites.h"
#include "reelgather/markertables.h"
#include "samplesites/samplesites.h"
#include "samplesites/server.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace episodelinestest;

class TestMarkers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void listing();
    void roundTrip_data();
    void roundTrip();
    void override_data();
    void override();
    void badValue();
    void badUsage();
    void overrideReachesCollector();
    void byCommandName_data();
    void byCommandName();

private:
    QTemporaryDir m_empty;  // a settings folder without files: every default in force
    QStringList m_names;
};

namespace {

QString tableName(const settingsfile::MarkerSet *set)
{
    return set->program() + u'.' + set->collector();
}

// The tables whose defaults the test knows from the programs' own libraries.
QList<const settingsfile::MarkerSet *> knownSets()
{
    return flvpicker::markerSets() + clipharvest::markerSets() + reelgather::markerSets();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(bytes) == bytes.size();
}

// The values of one group as QSettings reads the file back.
QHash<QString, QString> readGroup(const QString &path, const QString &group)
{
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(group);
    QHash<QString, QString> values;
    for (const QString &key : ini.childKeys())
        values.insert(key, ini.value(key).toString());
    return values;
}

}  // namespace

void TestMarkers::initTestCase()
{
    QVERIFY(m_empty.isValid());
    const Run r = run({"--markers"}, m_empty.path());
    QVERIFY(r.finished);
    QCOMPARE(r.status, 0);
    QVERIFY2(r.err.isEmpty(), r.err.constData());
    for (const QString &line : QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts))
        m_names << line.section(u'\t', 0, 0);
}

void TestMarkers::listing()
{
    // Every table of the programs, under its program's name, each once.
    QCOMPARE(flvpicker::markerSets().size(), qsizetype(flvpicker::sites().size()));
    QCOMPARE(clipharvest::markerSets().size(), 8);
    QCOMPARE(reelgather::markerSets().size(), 3);
    for (const settingsfile::MarkerSet *set : knownSets())
        QVERIFY2(m_names.count(tableName(set)) == 1, qPrintable(tableName(set)));
    QCOMPARE(QSet<QString>(m_names.cbegin(), m_names.cend()).size(), m_names.size());
    const Run r = run({"--markers"}, m_empty.path());
    QVERIFY(QString::fromUtf8(r.out).split(u'\n').contains("flvpicker.youku\tflvpicker.ini [markers.youku]"));
}

void TestMarkers::roundTrip_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : m_names)
        QTest::newRow(qPrintable(name)) << name;
}

// Pasted into the settings file as it stands, a table reads back to the values it
// showed, and listing it again over that file gives the same lines.
void TestMarkers::roundTrip()
{
    QFETCH(QString, name);
    const Run first = run({"--markers", name}, m_empty.path());
    QCOMPARE(first.status, 0);
    QVERIFY2(first.err.isEmpty(), first.err.constData());
    const QString program = name.section(u'.', 0, 0);
    const QString collector = name.section(u'.', 1);
    QVERIFY(first.out.startsWith("[markers." + collector.toUtf8() + "]\n"));

    QTemporaryDir home;
    const QString path = home.filePath(program + ".ini");
    QVERIFY(writeFile(path, first.out));
    const QHash<QString, QString> values = readGroup(path, "markers." + collector);
    QVERIFY(!values.isEmpty());
    for (const settingsfile::MarkerSet *set : knownSets()) {
        if (tableName(set) != name)
            continue;
        // No override anywhere: every entry is there with its default, and nothing else.
        QCOMPARE(values.size(), set->defaults().size());
        for (const settingsfile::MarkerDef &def : set->defaults())
            QCOMPARE(values.value(def.name), def.value);
    }
    const Run again = run({"--markers", name}, home.path());
    QCOMPARE(again.status, 0);
    QVERIFY2(again.err.isEmpty(), again.err.constData());
    QCOMPARE(again.out, first.out);
}

void TestMarkers::override_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("quote") << "name=\"";
    QTest::newRow("backslash") << "a\\b\\\\c";
    QTest::newRow("semicolon") << "x;y";
    QTest::newRow("hash and equals") << "#a=b";
    QTest::newRow("spaces at both ends") << "  <b> ";
    QTest::newRow("CJK") << "第一集「」";
    QTest::newRow("comma") << "a, b";
}

// --set changes the value in force and only it; the line it gives reads back exactly.
void TestMarkers::override()
{
    QFETCH(QString, value);
    const Run plain = run({"--markers", "flvpicker.youku"}, m_empty.path());
    const Run r = run({"--markers", "flvpicker.youku", "--set", "markers.youku/titleStart=" + value}, m_empty.path());
    QCOMPARE(r.status, 0);
    QVERIFY2(r.err.isEmpty(), r.err.constData());
    const QStringList before = QString::fromUtf8(plain.out).split(u'\n');
    const QStringList after = QString::fromUtf8(r.out).split(u'\n');
    QCOMPARE(after.size(), before.size());
    int changed = 0;
    for (qsizetype i = 0; i < after.size(); ++i) {
        if (after[i] == before[i])
            continue;
        ++changed;
        QCOMPARE(after[i], "titleStart=" + settingsfile::quoteIniValue(value));
        QVERIFY(before[i].startsWith("titleStart="));
    }
    QCOMPARE(changed, 1);
    // The comment still names the default.
    QVERIFY(after.contains("; titleStart (default \"title=\\\"\")"));

    QTemporaryDir home;
    const QString path = home.filePath("flvpicker.ini");
    QVERIFY(writeFile(path, r.out));
    QCOMPARE(readGroup(path, "markers.youku").value("titleStart"), value);
    // Through --config, without the override, the same table.
    const Run viaFile = run({"--markers", "flvpicker.youku", "--config", path}, m_empty.path());
    QCOMPARE(viaFile.status, 0);
    QCOMPARE(viaFile.out, r.out);
}

// A count that is no positive whole number: the default is in force, said once.
void TestMarkers::badValue()
{
    const Run plain = run({"--markers", "flvpicker.youku"}, m_empty.path());
    const Run r = run({"--markers", "flvpicker.youku", "--set", "markers.youku/afterTitle=-3"}, m_empty.path());
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, plain.out);
    QVERIFY(r.out.contains("\nafterTitle=\"50\"\n"));
    const QStringList errors = QString::fromUtf8(r.err).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith("flvpicker: ignoring markers.youku/afterTitle in "), qPrintable(errors.first()));
    QVERIFY(errors.first().endsWith(": not a positive whole number; using the default"));
}

void TestMarkers::badUsage()
{
    const Run r = run({"--markers", "flvpicker.youku2"}, m_empty.path());
    QCOMPARE(r.status, 1);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(QString::fromUtf8(r.err),
             QString("episodelines: unknown marker table \"flvpicker.youku2\"; --markers names them\n"));
    const Run two = run({"--markers", "flvpicker.youku", "flvpicker.tudou"}, m_empty.path());
    QCOMPARE(two.status, 1);
    QVERIFY(two.out.isEmpty());
    QCOMPARE(QString::fromUtf8(two.err),
             QString("episodelines: --markers takes one table name; unexpected \"flvpicker.tudou\"\n"));
    const Run pages = run({"--markers", "flvpicker.youku", "--pages", "2"}, m_empty.path());
    QCOMPARE(pages.status, 1);
    QVERIFY(pages.out.isEmpty());
    QCOMPARE(QString::fromUtf8(pages.err), QString("episodelines: --markers takes no --pages\n"));
    const Run badSet = run({"--markers", "flvpicker.youku", "--set", "titleStart=x"}, m_empty.path());
    QCOMPARE(badSet.status, 1);
    QCOMPARE(QString::fromUtf8(badSet.err),
             QString("episodelines: --set wants group/key=value, not \"titleStart=x\"\n"));
}

void TestMarkers::byCommandName_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("tables");
    QTest::newRow("clipharvest.56") << "clipharvest.56" << QStringList{"clipharvest.site56"};
    QTest::newRow("clipharvest.56-keys") << "clipharvest.56-keys" << QStringList{"clipharvest.site56keys"};
    QTest::newRow("clipharvest.youku-quick") << "clipharvest.youku-quick" << QStringList{"clipharvest.youkufeed"};
    QTest::newRow("clipharvest.youku-quick-keys")
        << "clipharvest.youku-quick-keys" << QStringList{"clipharvest.youkuquick"};
    QTest::newRow("clipharvest.youku-keys") << "clipharvest.youku-keys" << QStringList{"clipharvest.youkugenerate"};
    QTest::newRow("flvpicker.6room") << "flvpicker.6room" << QStringList{"flvpicker.sixroom"};
    QTest::newRow("flvpicker.56") << "flvpicker.56" << QStringList{"flvpicker.site56"};
    QTest::newRow("reelgather.56") << "reelgather.56" << QStringList{"reelgather.site56"};
}

// The name a user runs shows the tables that command reads, as their own names do.
void TestMarkers::byCommandName()
{
    QFETCH(QString, command);
    QFETCH(QStringList, tables);
    QByteArray expected;
    for (const QString &t : tables) {
        const Run byTable = run({"--markers", t}, m_empty.path());
        QCOMPARE(byTable.status, 0);
        expected += byTable.out;
    }
    const Run r = run({"--markers", command}, m_empty.path());
    QCOMPARE(r.status, 0);
    QVERIFY2(r.err.isEmpty(), r.err.constData());
    QCOMPARE(r.out, expected);
    // A list tool reads none.
    const Run tool = run({"--markers", "clipharvest.join"}, m_empty.path());
    QCOMPARE(tool.status, 1);
    QCOMPARE(QString::fromUtf8(tool.err),
             QString("episodelines: clipharvest.join reads no marker table; --markers names them\n"));
}

// The override a table shows is the one the collector uses: with its episode marker
// renamed, the collector finds no episode on the sample pages; with the default, all.
void TestMarkers::overrideReachesCollector()
{
    samplesites::SampleServer server;
    QString error;
    QVERIFY2(server.start(0, &error), qPrintable(error));
    QTemporaryDir config;
    QVERIFY2(!samplesites::writeSettings(config.path(), server.base(), &error).isEmpty(), qPrintable(error));
    const samplesites::SiteKey key{samplesites::Program::Flvpicker, "youku"};
    const samplesites::SiteSample *sample = server.sampleSet().sample(key);
    QVERIFY(sample);
    const samplesites::ExpectedRun *expected = nullptr;
    for (const samplesites::ExpectedRun &r : server.sampleSet().runs)
        if (r.key == key && !r.pageCount.isEmpty())
            expected = &r;
    QVERIFY(expected);
    const QStringList args{"flvpicker.youku", "--pages", expected->pageCount, sample->sampleAddress};
    const Run plain = run(args, config.path());
    QCOMPARE(QString::fromUtf8(plain.out).split("\r\n", Qt::SkipEmptyParts), expected->box("Memo2")->lines);
    QVERIFY(!plain.out.isEmpty());
    const Run renamed = run(QStringList(args) << "--set"
                                              << "markers.youku/episodeStart=<a rel=\"gone\" href=\"",
                            config.path());
    QVERIFY(renamed.finished);
    // The loop over a list page makes its first pass whatever the page holds, so each
    // page may leave one failure line; no episode of the page is found.
    const QStringList got = QString::fromUtf8(renamed.out).split("\r\n", Qt::SkipEmptyParts);
    QVERIFY(got.size() < expected->box("Memo2")->lines.size());
    for (const QString &line : got)
        QVERIFY2(!expected->box("Memo2")->lines.contains(line) || line.startsWith("此片已经删除"), qPrintable(line));
}

QTEST_GUILESS_MAIN(TestMarkers)
#include "tst_markers.moc"
