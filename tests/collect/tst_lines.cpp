// The one line splitter of the boxes: CR LF, a lone CR and a lone LF each end a line
// and stay apart, a break at the very end starts no empty line, and a text split and
// joined again is the same text.

#include "collect/lines.h"

#include <QtTest>

class TstLines : public QObject {
    Q_OBJECT

private slots:
    void splitAndJoin_data();
    void splitAndJoin();
};

void TstLines::splitAndJoin_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("breaks");

    QTest::newRow("empty") << QString() << QStringList() << QStringList();
    QTest::newRow("one line, no break") << QStringLiteral("a") << QStringList{"a"} << QStringList{""};
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb\r\n") << QStringList{"a", "b"} << QStringList{"\r\n", "\r\n"};
    QTest::newRow("lone CR") << QStringLiteral("a\rb\r") << QStringList{"a", "b"} << QStringList{"\r", "\r"};
    QTest::newRow("lone LF") << QStringLiteral("a\nb\n") << QStringList{"a", "b"} << QStringList{"\n", "\n"};
    QTest::newRow("mixed, last without break")
        << QStringLiteral("a\r\nb\rc\nd") << QStringList{"a", "b", "c", "d"} << QStringList{"\r\n", "\r", "\n", ""};
    QTest::newRow("LF CR is two breaks") << QStringLiteral("a\n\rb") << QStringList{"a", "", "b"}
                                         << QStringList{"\n", "\r", ""};
    QTest::newRow("trailing break starts no line")
        << QStringLiteral("a\r\n") << QStringList{"a"} << QStringList{"\r\n"};
    QTest::newRow("empty lines") << QStringLiteral("\r\n\r\n\n") << QStringList{"", "", ""}
                                 << QStringList{"\r\n", "\r\n", "\n"};
    QTest::newRow("break alone") << QStringLiteral("\r") << QStringList{""} << QStringList{"\r"};
}

void TstLines::splitAndJoin()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, breaks);

    const collect::TextLines split = collect::splitLines(text);
    QCOMPARE(split.lines, lines);
    QCOMPARE(split.breaks, breaks);
    QCOMPARE(collect::lines(text), lines);
    QCOMPARE(collect::joinLines(split), text);
}

QTEST_GUILESS_MAIN(TstLines)
#include "tst_lines.moc"
