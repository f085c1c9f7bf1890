// --format jsonl and --lf: a real JSON reader takes every line back, with quotes,
// backslashes and CJK titles intact; line ends as asked.

#include "runner.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace episodelinestest;

class TestJsonl : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void lineEnds_data();
    void lineEnds();

private:
    QTemporaryDir m_config;
};

void TestJsonl::roundTrip_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ok");
    QTest::newRow("quotes") << "他说\"好\" \"quoted\"$\"XNzUw\""
                            << "他说\"好\" \"quoted\""
                            << "\"XNzUw\"" << true;
    QTest::newRow("backslashes") << "C:\\movies\\第1集\\$\\\\server\\x$y"
                                 << "C:\\movies\\第1集\\"
                                 << "\\\\server\\x$y" << true;
    QTest::newRow("CJK and beyond") << "仙剑奇侠传 第01集 😀$n_v19_/c28_/17"
                                    << "仙剑奇侠传 第01集 😀"
                                    << "n_v19_/c28_/17" << true;
    QTest::newRow("control characters") << QString("tab\there\x01$v") << QString("tab\there\x01") << "v" << true;
    QTest::newRow("no dollar") << "XNzUwMDI2MDAwMQ"
                               << ""
                               << "XNzUwMDI2MDAwMQ" << true;
    QTest::newRow("failure line") << "此片已经删除!"
                                  << ""
                                  << "此片已经删除!" << false;
    QTest::newRow("failure line of 优酷") << "此片已经删除或采集出错!请手动检查!"
                                          << ""
                                          << "此片已经删除或采集出错!请手动检查!" << false;
}

void TestJsonl::roundTrip()
{
    QFETCH(QString, line);
    QFETCH(QString, title);
    QFETCH(QString, value);
    QFETCH(bool, ok);
    // The line between two others, with the three kinds of line end around it.
    const QString input = QStringLiteral("first$1\r") + line + QStringLiteral("\r\nlast$3\n");
    const Run r = run({"flvpicker.reverse", "--format", "jsonl"}, m_config.path(), input.toUtf8());
    QCOMPARE(r.status, 0);
    QVERIFY(r.err.isEmpty());
    const QList<QByteArray> records = r.out.split('\n');
    QCOMPARE(records.size(), 4);  // three records, each ended by LF
    QVERIFY(records.last().isEmpty());
    QStringList lines;
    for (int i = 0; i < 3; ++i) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(records[i], &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(doc.isObject());
        const QJsonObject o = doc.object();
        const QString l = o.value("line").toString();
        // Each object names its place in the box; a failure line also says why it is one.
        QCOMPARE(o.value("index").toInteger(), i + 1);
        QCOMPARE(o.size(), o.value("ok").toBool() ? 5 : 6);
        QCOMPARE(o.contains("error"), !o.value("ok").toBool());
        if (o.contains("error"))
            QVERIFY(!o.value("error").toString().isEmpty());
        const QString t = o.value("title").toString();
        const QString v = o.value("value").toString();
        // Title and value give the line back.
        QCOMPARE(l.contains(u'$') ? t + u'$' + v : v, l);
        QVERIFY(o.value("ok").isBool());
        if (l == line) {
            QCOMPARE(t, title);
            QCOMPARE(v, value);
            QCOMPARE(o.value("ok").toBool(), ok);
        } else {
            QVERIFY(o.value("ok").toBool());
        }
        lines << l;
    }
    // 倒序排列 puts the last line first.
    QCOMPARE(lines, (QStringList{"last$3", line, "first$1"}));
}

void TestJsonl::lineEnds_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("expected");
    // flvpicker.trim keeps every line's own break.
    QTest::newRow("box's own") << QStringList{} << QByteArray("a$1\r\nb$2\rc$3\nd$4");
    QTest::newRow("--lf") << QStringList{"--lf"} << QByteArray("a$1\nb$2\nc$3\nd$4");
}

void TestJsonl::lineEnds()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, expected);
    const Run r = run(QStringList{"flvpicker.trim"} + options, m_config.path(), " a$1 \r\nb$2\r c$3\nd$4 ");
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, expected);
}

QTEST_GUILESS_MAIN(TestJsonl)
#include "tst_jsonl.moc"
