// Every collector and list tool of episodelines against what the window command
// leaves in its box: the collectors on the sample sites (whose expected boxes the
// sample sites derive on their own), the list tools on fixed texts, their expected
// result from the same core function the window calls.

#include "runner.h"

#include "clipharvest/joiner.h"
#include "clipharvest/trimmer.h"
#include "episodelines/command.h"
#include "flvpicker/listtools.h"
#include "samplesites/samplesites.h"
#include "samplesites/server.h"

#include <QTemporaryDir>
#include <QTest>

using namespace episodelinestest;
using namespace clipharvest;
using samplesites::Program;

class TestCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void collectors_data();
    void collectors();
    void listTools_data();
    void listTools();

private:
    samplesites::SampleServer m_server;
    QTemporaryDir m_config;
};

namespace {

// What to run for one expected box: the command and, for a 生成-style step, the
// command whose output is its standard input.
struct Step {
    QStringList args;
    QStringList before;  // empty: no standard input
};

QString flvName(const QString &site)
{
    if (site == QStringLiteral("sixroom"))
        return QStringLiteral("6room");
    if (site == QStringLiteral("site56"))
        return QStringLiteral("56");
    return site;
}

QString siteName(const QString &site)
{
    return site == QStringLiteral("site56") ? QStringLiteral("56") : site;
}

// The --box role of a window box, as episodelines' command table gives it.
QString roleOf(const QString &program, const QString &box)
{
    return episodelines::roleOfBox(program, box).value_or(QStringLiteral("?"));
}

}  // namespace

void TestCommands::initTestCase()
{
    QVERIFY(m_config.isValid());
    QString error;
    QVERIFY2(m_server.start(0, &error), qPrintable(error));
    QVERIFY2(!samplesites::writeSettings(m_config.path(), m_server.base(), &error).isEmpty(), qPrintable(error));
}

void TestCommands::collectors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("status");

    // The server is started in initTestCase, which runs before this.
    const samplesites::SampleSet &set = m_server.sampleSet();
    int rows = 0;
    for (const samplesites::ExpectedRun &run : set.runs) {
        const samplesites::SiteSample *sample = set.sample(run.key);
        if (!sample || run.key.site == QStringLiteral("home"))
            continue;
        const QString program = samplesites::programName(run.key.program);
        QString name;
        QStringList extra;
        QStringList before;
        const bool reverse = run.option == QStringLiteral("反序") || run.option == QStringLiteral("反")
            || run.command == QStringLiteral("反序");
        if (run.key.program == Program::Flvpicker) {
            name = QStringLiteral("flvpicker.") + flvName(run.key.site);
            if (!run.pageCount.isEmpty())
                extra << QStringLiteral("--pages") << run.pageCount;
        } else if (run.key.program == Program::Reelgather) {
            name = QStringLiteral("reelgather.") + siteName(run.key.site);
        } else {
            const QString base = QStringLiteral("clipharvest.") + siteName(run.key.site);
            if (run.command == QStringLiteral("生成")) {
                name = base + QStringLiteral("-keys");
                before << base << sample->sampleAddress;
            } else if (run.command == QStringLiteral("快速")) {
                name = base + QStringLiteral("-quick");
            } else if (run.command == QStringLiteral("快速生成")) {
                name = base + QStringLiteral("-quick-keys");
                before << base + QStringLiteral("-quick") << sample->sampleAddress;
            } else {
                name = base;
            }
        }
        if (reverse)
            extra << QStringLiteral("--reverse");
        for (const samplesites::ExpectedBox &box : run.boxes) {
            if (box.name == QStringLiteral("Edit1"))
                continue;  // flvpicker's address box: not a result
            const QString role = roleOf(program, box.name);
            QVERIFY2(role != QStringLiteral("?"), qPrintable(run.id() + u' ' + box.name));
            QStringList args{name};
            args << extra;
            if (!role.isEmpty())
                args << (role == QStringLiteral("titles") ? QStringList{QStringLiteral("--titles")}
                                                          : QStringList{QStringLiteral("--box"), role});
            if (before.isEmpty())
                args << sample->sampleAddress;
            // flvpicker's memos hold each line with CR LF after it.
            QString expected = box.text;
            if (run.key.program == Program::Flvpicker)
                expected
                    = box.lines.isEmpty() ? QString() : box.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
            // Failure lines in the box the run fills give status 3; the other boxes of the
            // same run come from the same run, so they share its status.
            bool failures = false;
            for (const samplesites::ExpectedBox &b : run.boxes)
                for (const QString &mark : {QString::fromUtf16(samplesites::failure::kDeletedOrError),
                                            QString::fromUtf16(samplesites::failure::kDeleted),
                                            QString::fromUtf16(samplesites::failure::kOpenByHand)})
                    if (b.text.contains(mark) || b.lines.join(u'\n').contains(mark))
                        failures = true;
            // reelgather's real-address box leaves out the episodes whose pages are gone.
            if (role == QStringLiteral("real") && !run.removedFetches.isEmpty())
                failures = true;
            QTest::addRow("%s %s", qPrintable(run.id()), qPrintable(box.name))
                << args << before << expected << (failures ? 3 : 0);
            ++rows;
        }
    }
    QVERIFY(rows >= 30);
}

void TestCommands::collectors()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, before);
    QFETCH(QString, expected);
    QFETCH(int, status);

    QByteArray input;
    if (!before.isEmpty()) {
        const Run first = run(before, m_config.path());
        QVERIFY2(first.finished, first.err.constData());
        input = first.out;
    }
    const Run r = run(args, m_config.path(), input);
    QVERIFY(r.finished);
    QCOMPARE(QString::fromUtf8(r.out), expected);
    QCOMPARE(r.status, status);
    // The sample sites' pages all load: nothing to tell but why the status is not 0.
    if (status == 0)
        QVERIFY2(r.err.isEmpty(), r.err.constData());
    else
        QVERIFY2(!whyLine(r, args.first()).isEmpty(), r.err.constData());
}

void TestCommands::listTools_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // Mixed line ends, a lone CR and LF, spaces at both ends, CJK text and a character
    // outside code page 936: the tools must keep what they do not change.
    const QString list = QStringLiteral("  武林外传 第01集 $n_a1 \r\n第02集\t$ n_a2\r 第03集 😀$n_a3\n\r\nlast$x  ");
    QTest::newRow("flvpicker.delete") << QStringList{QStringLiteral("flvpicker.delete"), QStringLiteral("--delete"),
                                                     QStringLiteral("第0")}
                                      << list << flvpicker::deleteInLines(list, QStringLiteral("第0"));
    QTest::newRow("flvpicker.replace") << QStringList{QStringLiteral("flvpicker.replace"), QStringLiteral("--find"),
                                                      QStringLiteral("N_A"), QStringLiteral("--replace-with"),
                                                      QStringLiteral("集$")}
                                       << list
                                       << flvpicker::replaceInLines(list, QStringLiteral("N_A"), QStringLiteral("集$"));
    QTest::newRow("flvpicker.remove-spaces")
        << QStringList{QStringLiteral("flvpicker.remove-spaces")} << list << flvpicker::removeAllSpaces(list);
    QTest::newRow("flvpicker.trim") << QStringList{QStringLiteral("flvpicker.trim")} << list
                                    << flvpicker::trimLines(list);
    QTest::newRow("flvpicker.reverse") << QStringList{QStringLiteral("flvpicker.reverse")} << list
                                       << flvpicker::reversedLines(list);

    const QString segments = QStringLiteral("a1\r\na2\r\nb1\r\nb2\r\nc1\r\nc2\r\nc3");
    for (int n = 2; n <= 6; ++n) {
        // The window relays Text12 through the scratch file, which gives back the text and one CR LF.
        const JoinResult j = joinSegments(segments + QStringLiteral("\r\n"), n);
        QTest::addRow("clipharvest.join %d", n)
            << QStringList{QStringLiteral("clipharvest.join"), QStringLiteral("--segments"), QString::number(n)}
            << segments << j.appended;
        QTest::addRow("clipharvest.join %d status", n)
            << QStringList{QStringLiteral("clipharvest.join"), QStringLiteral("--segments"), QString::number(n),
                           QStringLiteral("--box"), QStringLiteral("status")}
            << segments << j.status;
    }
    const QString joined = QStringLiteral("a1|a2\r\nb1|b2\r\nc1|c2|c3\r\n");
    QTest::newRow("clipharvest.join-reverse")
        << QStringList{QStringLiteral("clipharvest.join-reverse")} << joined << reverseLines(joined);

    const QString trimInput = QStringLiteral("x【a】keep1【b】tail.flv\r\ny【a】keep2【b】tail.flv");
    auto trimmed = [&](bool front, bool back) {
        TrimOptions o;
        o.front = front;
        o.back = back;
        o.frontMarker = front ? QStringLiteral("【") : QString();
        o.removal = back ? QStringLiteral("tail.flv") : QString();
        return trimLines(trimInput + QStringLiteral("\r\n"), o).value_or(trimInput);
    };
    QTest::newRow("clipharvest.trim-front")
        << QStringList{QStringLiteral("clipharvest.trim-front"), QStringLiteral("--front-marker"), QStringLiteral("【")}
        << trimInput << trimmed(true, false);
    QTest::newRow("clipharvest.trim-back")
        << QStringList{QStringLiteral("clipharvest.trim-back"), QStringLiteral("--removal"), QStringLiteral("tail.flv")}
        << trimInput << trimmed(false, true);
    QTest::newRow("clipharvest.trim-both")
        << QStringList{QStringLiteral("clipharvest.trim-both"), QStringLiteral("--front-marker"), QStringLiteral("【"),
                       QStringLiteral("--removal"), QStringLiteral("tail.flv")}
        << trimInput << trimmed(true, true);
}

void TestCommands::listTools()
{
    QFETCH(QStringList, args);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const Run r = run(args, m_config.path(), input.toUtf8());
    QVERIFY(r.finished);
    QVERIFY2(r.err.isEmpty(), r.err.constData());
    QCOMPARE(r.status, 0);
    QCOMPARE(QString::fromUtf8(r.out), expected);
    // The tool must have changed something, or the row tests nothing.
    QVERIFY(expected != input || args.first() == QStringLiteral("clipharvest.join-reverse"));
}

QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
