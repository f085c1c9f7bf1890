// Every collector's marker table, through the window on the sample sites: a site that
// renamed a marker gives no lines (or the collector's no-marker lines) with the
// defaults, and exactly its lines again once the settings file names the new marker;
// a value the collector cannot use takes the default and is told once.

#include "clipharvest/markertables.h"
#include "samplewindow.h"
#include "settingsfile/settingsfile.h"
#include "stderrcapture.h"
#include "uikit/messagebox.h"

#include <QtTest>

using cliptest::Outcome;
using cliptest::runInWindow;
using cliptest::Sample;
using samplesites::ExpectedRun;
using samplesites::Program;
using samplesites::SiteKey;

Q_DECLARE_METATYPE(SiteKey)

namespace {

using Renames = QList<std::pair<QByteArray, QByteArray>>;

// How the lines box of a run looks when the collector finds none of its markers.
enum class Lost {
    NoLines,        // empty
    FailureLines,   // one failure line per entry
    AddressesKept,  // 快速生成: each entry's address as it stands
};

const QString kFailure = QString::fromUtf16(samplesites::failure::kOpenByHand);

QStringList linesOf(const QString &text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

Q_DECLARE_METATYPE(Renames)
Q_DECLARE_METATYPE(Lost)

class TstMarkers : public QObject {
    Q_OBJECT

    QStringList m_messages;

private slots:
    void initTestCase()
    {
        uikit::setMessageHook([this](QWidget *, const QString &text, const QString &) { m_messages.append(text); });
    }
    void init() { m_messages.clear(); }
    void cleanup() { settingsfile::clearOverrides(); }

    void tablesInWindowOrder()
    {
        QStringList names;
        for (const settingsfile::MarkerSet *set : clipharvest::markerSets()) {
            QCOMPARE(set->program(), QStringLiteral("clipharvest"));
            QVERIFY(!set->defaults().isEmpty());
            names.append(set->collector());
        }
        QCOMPARE(names,
                 (QStringList{"site56", "site56keys", "tudou", "sina", "youku", "youkufeed", "youkugenerate",
                              "youkuquick"}));
    }

    void renamedMarker_data()
    {
        QTest::addColumn<SiteKey>("key");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("box");      // the box the command fills with its lines
        QTest::addColumn<Renames>("renames");  // what the site sends now instead
        QTest::addColumn<QByteArray>("ini");   // the group that adapts the collector
        QTest::addColumn<Lost>("lost");
        const SiteKey s56{Program::Clipharvest, QStringLiteral("site56")};
        const SiteKey tudou{Program::Clipharvest, QStringLiteral("tudou")};
        const SiteKey sina{Program::Clipharvest, QStringLiteral("sina")};
        const SiteKey youku{Program::Clipharvest, QStringLiteral("youku")};
        QTest::newRow("site56 entryStart")
            << s56 << "正序"
            << ""
            << "Text3" << Renames{{"<p class=\"videoTitle\">", "<p class=\"videoName\">"}}
            << QByteArray("[markers.site56]\nentryStart=\"<p class=\\\"videoName\\\">\"\n") << Lost::NoLines;
        QTest::newRow("site56keys keyEnd") << s56 << "生成"
                                           << ""
                                           << "Text4" << Renames{{".swf", ".flv"}}
                                           << QByteArray("[markers.site56keys]\nkeyEnd=.flv\n") << Lost::FailureLines;
        QTest::newRow("tudou infoPath") << tudou << "提交分析"
                                        << "正序"
                                        << "Text7" << Renames{{"tudou:info", "tudou:meta"}}
                                        << QByteArray("[markers.tudou]\ninfoPath=//channel/item/tudou:meta\n")
                                        << Lost::NoLines;
        QTest::newRow("sina entryEnd") << sina << "正序"
                                       << ""
                                       << "Text9" << Renames{{"pic=", "img="}}
                                       << QByteArray("[markers.sina]\nentryEnd=img=\n") << Lost::NoLines;
        QTest::newRow("youku listItem") << youku << "正序"
                                        << ""
                                        << "Text22" << Renames{{"class=\"plists\">", "class=\"plist-item\">"}}
                                        << QByteArray("[markers.youku]\nlistItem=\"class=\\\"plist-item\\\">\"\n")
                                        << Lost::NoLines;
        QTest::newRow("youkufeed enclosurePath")
            << youku << "快速"
            << "正"
            << "Text22" << Renames{{"<enclosure ", "<media "}}
            << QByteArray("[markers.youkufeed]\nenclosurePath=//channel/item/media\n") << Lost::NoLines;
        QTest::newRow("youkugenerate idsStart")
            << youku << "生成"
            << ""
            << "Text24" << Renames{{"\"VideoIDS\",", "\"VideoIds\","}}
            << QByteArray("[markers.youkugenerate]\nidsStart=\"VideoIds\\\",\"\n") << Lost::FailureLines;
        QTest::newRow("youkuquick sidStart")
            << youku << "快速生成"
            << ""
            << "Text24" << Renames{{"/sid/", "/vid/"}} << QByteArray("[markers.youkuquick]\nsidStart=vid/\n")
            << Lost::AddressesKept;
    }
    void renamedMarker()
    {
        QFETCH(SiteKey, key);
        QFETCH(QString, command);
        QFETCH(QString, option);
        QFETCH(QString, box);
        QFETCH(Renames, renames);
        QFETCH(QByteArray, ini);
        QFETCH(Lost, lost);

        // The site renamed its marker: with the defaults none of its lines is found.
        {
            Sample sample(key, renames);
            const ExpectedRun *run = sample.set.run(key, command, option);
            QVERIFY(run);
            const QStringList expected = linesOf(run->box(box)->text);
            QVERIFY(expected.size() >= 16);
            const QStringList got
                = linesOf(runInWindow(sample, *run, QStringLiteral("1"), QStringLiteral("2")).boxes.value(box));
            switch (lost) {
            case Lost::NoLines:
                QCOMPARE(got, QStringList());
                break;
            case Lost::FailureLines:
                QCOMPARE(got.size(), expected.size());
                for (const QString &line : got)
                    QVERIFY2(line.startsWith(kFailure), qPrintable(line));
                break;
            case Lost::AddressesKept:
                QCOMPARE(got.size(), expected.size());
                for (qsizetype i = 0; i < got.size(); ++i) {
                    QVERIFY2(got[i] != expected[i], qPrintable(got[i]));
                    QVERIFY2(got[i].contains(QStringLiteral("/vid/")), qPrintable(got[i]));
                }
                break;
            }
        }

        // The settings file names the new marker: exactly the sample's lines, and not a
        // word on standard error.
        Sample sample(key, renames);
        sample.appendSettings(ini);
        const ExpectedRun *run = sample.set.run(key, command, option);
        testsupport::StderrCapture err;
        const Outcome got = runInWindow(sample, *run, QStringLiteral("1"), QStringLiteral("2"));
        QCOMPARE(err.linesStartingWith("clipharvest:"), QList<QByteArray>{});
        QCOMPARE(got.boxes.value(box), run->box(box)->text);
        QVERIFY(m_messages.isEmpty());
    }

    void unusableValue_data()
    {
        QTest::addColumn<SiteKey>("key");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("entry");  // "group/name"
        QTest::addColumn<QString>("value");
        const SiteKey youku{Program::Clipharvest, QStringLiteral("youku")};
        const SiteKey s56{Program::Clipharvest, QStringLiteral("site56")};
        QTest::newRow("youku perPage not a number") << youku << "正序"
                                                    << "markers.youku/perPage"
                                                    << "forty";
        QTest::newRow("site56 perPage not positive") << s56 << "正序"
                                                     << "markers.site56/perPage"
                                                     << "0";
        QTest::newRow("youkugenerate idsBeyond negative") << youku << "生成"
                                                          << "markers.youkugenerate/idsBeyond"
                                                          << "-10";
        QTest::newRow("youkuquick sidStart with a line break") << youku << "快速生成"
                                                               << "markers.youkuquick/sidStart"
                                                               << "sid/\r\n";
        QTest::newRow("youkuquick sidEnd with a lone LF") << youku << "快速生成"
                                                          << "markers.youkuquick/sidEnd"
                                                          << "\n/v.swf";
    }
    void unusableValue()
    {
        QFETCH(SiteKey, key);
        QFETCH(QString, command);
        QFETCH(QString, entry);
        QFETCH(QString, value);
        Sample sample(key);
        const ExpectedRun *run = sample.set.run(key, command);
        QVERIFY(run);
        settingsfile::setValueOverride(QStringLiteral("clipharvest"), entry, value);
        testsupport::StderrCapture err;
        const Outcome got = runInWindow(sample, *run, QStringLiteral("1"), QStringLiteral("2"));
        const QList<QByteArray> lines = err.linesStartingWith("clipharvest:");
        // Told once, however often the run read its table.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains(entry.toUtf8()), lines[0].constData());
        for (const samplesites::ExpectedBox &b : run->boxes)
            QCOMPARE(got.boxes.value(b.name), b.text);
        // And in a message box, naming the file and the entry: a program started from
        // the desktop shows no standard error.
        QCOMPARE(m_messages, QStringList{settingsfile::markerProblemsMessage({QString::fromLocal8Bit(lines[0])})});
        QVERIFY(m_messages[0].contains(entry));
        // Once per run of the program: the next command says nothing again.
        m_messages.clear();
        runInWindow(sample, *run, QStringLiteral("1"), QStringLiteral("2"));
        QCOMPARE(m_messages, QStringList());
    }

    // A [markers.<name>] group must name a table of the program: a group for a table
    // that does not exist ("56" for the table "site56") is told, in a box and on
    // standard error, with the file and the tables there are.
    void groupWithoutATable()
    {
        const SiteKey s56{Program::Clipharvest, QStringLiteral("site56")};
        Sample sample(s56);
        const ExpectedRun *run = sample.set.run(s56, QStringLiteral("正序"));
        QVERIFY(run);
        sample.appendSettings("[markers.56]\nperPage=25\n");
        testsupport::StderrCapture err;
        const Outcome got = runInWindow(sample, *run, QStringLiteral("1"), QStringLiteral("2"));
        const QList<QByteArray> lines = err.linesStartingWith("clipharvest:");
        QCOMPARE(lines.size(), 1);
        const QString line = QString::fromLocal8Bit(lines[0]);
        QVERIFY2(line.contains(QStringLiteral("[markers.56]")) && line.contains(QStringLiteral("site56"))
                     && line.contains(settingsfile::path(QStringLiteral("clipharvest"))),
                 qPrintable(line));
        QCOMPARE(m_messages, QStringList{settingsfile::markerProblemsMessage({line})});
        for (const samplesites::ExpectedBox &b : run->boxes)
            QCOMPARE(got.boxes.value(b.name), b.text);
    }

    // Counts, offsets and positions as large as a user can write them: each command
    // ends (with what it can make of them) and reads nothing out of range.
    void hugeNumbers_data()
    {
        QTest::addColumn<SiteKey>("key");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("option");
        const samplesites::SampleSet set = samplesites::buildSampleSet(QStringLiteral("http://127.0.0.1:1/"));
        for (const samplesites::SiteKey &key : samplesites::sitesOf(Program::Clipharvest))
            for (const ExpectedRun *run : set.runsOf(key))
                QTest::newRow(qPrintable(run->id())) << key << run->command << run->option;
    }
    void hugeNumbers()
    {
        QFETCH(SiteKey, key);
        QFETCH(QString, command);
        QFETCH(QString, option);
        Sample sample(key);
        const ExpectedRun *run = sample.set.run(key, command, option);
        QVERIFY(run);
        int numbers = 0;
        for (const settingsfile::MarkerSet *set : clipharvest::markerSets())
            for (const settingsfile::MarkerDef &def : set->defaults())
                if (def.kind == settingsfile::MarkerKind::Number) {
                    settingsfile::setValueOverride(QStringLiteral("clipharvest"), set->group() + u'/' + def.name,
                                                   QStringLiteral("9223372036854775807"));
                    ++numbers;
                }
        QVERIFY(numbers >= 8);
        testsupport::StderrCapture err;
        const Outcome got = runInWindow(sample, *run, QStringLiteral("1"), QStringLiteral("0"));
        // Every value is usable, so nothing is told; the run has ended.
        QCOMPARE(err.linesStartingWith("clipharvest:"), QList<QByteArray>{});
        QCOMPARE(got.boxes.size(), run->boxes.size());
    }
};

QTEST_MAIN(TstMarkers)
#include "tst_markers.moc"
