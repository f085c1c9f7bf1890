// The marked lines of a text against the way they were first found: the text split at
// every CR LF, and each line from line 1 on asked whether it holds the marker.

#include "reelgather/textcut.h"

#include <QtTest>

namespace {

QStringList byEveryLine(const QString &text, const QString &marker)
{
    const QStringList lines = reelgather::splitAtCrLf(text);
    QStringList marked;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines.at(i).contains(marker))
            marked << lines.at(i);
    }
    return marked;
}

// Runs the finder to its end and gathers its lines in the same form as byEveryLine, so that the
// two lists can be compared directly. The loop has no step of its own: next() has to move `from`
// forward on each hit and return false when no marked line is left, or the loop would not end.
QStringList byMarkedLines(const QString &text, const QString &marker)
{
    const reelgather::MarkedLines finder(marker);
    QStringList marked;
    QStringView line;
    for (qsizetype from = 0; finder.next(text, from, line);)
        marked << line.toString();
    return marked;
}

}  // namespace

// Each piece of textcut.h is tested twice: on picked cases whose names tell the rule at stake, and
// on every short string over a small alphabet, which reaches the combinations nobody thought to
// pick.
class TestTextCut : public QObject {
    Q_OBJECT

private slots:
    void markedLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QStringList>("expected");

        const QString id = QStringLiteral("var videoId=");
        QTest::newRow("empty page") << QString() << id << QStringList();
        QTest::newRow("empty page, empty marker") << QString() << QString() << QStringList();
        QTest::newRow("one CR LF, empty marker") << QStringLiteral("\r\n") << QString() << QStringList{QString()};
        QTest::newRow("empty marker: every line but line 0")
            << QStringLiteral("a\r\n\r\nb\rc\r\n") << QString()
            << QStringList{QString(), QStringLiteral("b\rc"), QString()};
        QTest::newRow("marker on line 0 only") << QStringLiteral("var videoId=\"1\";\r\nx\r\n") << id << QStringList();
        QTest::newRow("marker on line 0 and line 1") << QStringLiteral("var videoId=\"0\";\r\nvar videoId=\"1\";") << id
                                                     << QStringList{QStringLiteral("var videoId=\"1\";")};
        // The marked line comes back once and whole, from its first character, however many
        // markers it holds.
        QTest::newRow("two markers on one line")
            << QStringLiteral("<html>\r\n var videoId=\"1\"; var videoId=\"2\";\r\nvar videoId=\"3\";\r\n") << id
            << QStringList{QStringLiteral(" var videoId=\"1\"; var videoId=\"2\";"),
                           QStringLiteral("var videoId=\"3\";")};
        QTest::newRow("lone CR stays in its line") << QStringLiteral("<html>\r\nx\rvar videoId=\"1\";\ry\r\nz") << id
                                                   << QStringList{QStringLiteral("x\rvar videoId=\"1\";\ry")};
        QTest::newRow("lone LF stays in its line")
            << QStringLiteral("<html>\nvar videoId=\"0\";\r\nx\nvar videoId=\"1\";\n") << id
            << QStringList{QStringLiteral("x\nvar videoId=\"1\";\n")};
        QTest::newRow("LF-only page is all line 0")
            << QStringLiteral("<html>\nvar videoId=\"1\";\n") << id << QStringList();
        // The marker would appear if the break were taken out, but neither "var video" nor
        // "Id=\"1\";" holds it.
        QTest::newRow("marker split across a CR LF")
            << QStringLiteral("<html>\r\nvar video\r\nId=\"1\";\r\n") << id << QStringList();
        // Here a plain search of the whole text does hit, at "a\r\nb". The hit spans two lines, so
        // it must not count.
        QTest::newRow("marker holding a CR LF is in no line")
            << QStringLiteral("<html>\r\na\r\nb\r\n") << QStringLiteral("a\r\nb") << QStringList();
        // The lines are "0", "ab" and "b\r". The first place where "b\r" stands in the raw text is
        // the end of "ab" plus the CR of its break, which has to be passed over. The last CR has
        // no LF after it, so it belongs to its line.
        QTest::newRow("marker ending in CR: the CR of a CR LF is no part of a line")
            << QStringLiteral("0\r\nab\r\nb\r") << QStringLiteral("b\r") << QStringList{QStringLiteral("b\r")};
        QTest::newRow("marker ending in CR: lone CR before a CR LF")
            << QStringLiteral("0\r\nab\r\r\nc") << QStringLiteral("b\r") << QStringList{QStringLiteral("ab\r")};
        // The lines are "0", "x", "b" and "\nb". The raw text has "\nb" already at the break
        // before "b", where the LF is half of a CR LF. Only the later LF, which follows a complete
        // break, is text.
        QTest::newRow("marker starting with LF: the LF of a CR LF is no part of a line")
            << QStringLiteral("0\r\nx\r\nb\r\n\nb") << QStringLiteral("\nb") << QStringList{QStringLiteral("\nb")};
        // Every break in the text offers a CR that must not count. Line "a" is therefore left out,
        // while "b\r\rc" and the closing "\r" hold CRs of their own.
        QTest::newRow("marker CR alone") << QStringLiteral("0\r\na\r\nb\r\rc\r\n\r") << QStringLiteral("\r")
                                         << QStringList{QStringLiteral("b\r\rc"), QStringLiteral("\r")};
        QTest::newRow("marker LF alone") << QStringLiteral("0\r\n\na\r\nb\r\n") << QStringLiteral("\n")
                                         << QStringList{QStringLiteral("\na")};
        QTest::newRow("page ending without CR LF") << QStringLiteral("<html>\r\nx\r\nvar videoId=\"9\";") << id
                                                   << QStringList{QStringLiteral("var videoId=\"9\";")};
        QTest::newRow("marker at the very end")
            << QStringLiteral("<html>\r\nvar videoId=") << id << QStringList{QStringLiteral("var videoId=")};
        QTest::newRow("marker cut short at the end") << QStringLiteral("<html>\r\nvar videoId") << id << QStringList();
        // "aaa" holds "aa" at 0 and at 1 but is listed once. The search must go on after the line,
        // not after the hit's first character.
        QTest::newRow("overlapping hits count once") << QStringLiteral("0\r\naaa\r\na\r\naa") << QStringLiteral("aa")
                                                     << QStringList{QStringLiteral("aaa"), QStringLiteral("aa")};
        QTest::newRow("marker longer than the page") << QStringLiteral("a\r\nb") << id << QStringList();
        QTest::newRow("CJK text") << QStringLiteral("电影\r\n<p>flash地址：x</p>\r\n单集\r\n")
                                  << QStringLiteral("flash地址：")
                                  << QStringList{QStringLiteral("<p>flash地址：x</p>")};
    }
    // The reference is checked against the written-out lists as well. markedLinesOnEveryShortText
    // has no such lists and rests on byEveryLine being right.
    void markedLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, marker);
        QFETCH(QStringList, expected);

        QCOMPARE(byEveryLine(text, marker), expected);
        QCOMPARE(byMarkedLines(text, marker), expected);
    }

    // Every text of up to eight characters made of a, b, CR and LF, against markers
    // that begin or end in either half of a CR LF.
    void markedLinesOnEveryShortText_data()
    {
        QTest::addColumn<QString>("marker");
        // The row names are percent-encoded because a raw CR or LF would break up the test's
        // output: the marker "a\r" runs as "a%0D".
        for (const char *m : {"a", "ab", "ba", "aa", "\r", "\n", "a\r", "\na", "\r\n", "\n\r", "a\r\nb", "b\n\ra", ""})
            QTest::newRow(QByteArray(m).toPercentEncoding().constData()) << QString::fromLatin1(m);
    }
    // Compares the two ways on 1 + 4 + 16 + ... + 65536 = 87381 texts for each marker. Adding a
    // character to the alphabet or raising the length multiplies that quickly.
    void markedLinesOnEveryShortText()
    {
        QFETCH(QString, marker);

        const QChar alphabet[] = {u'a', u'b', u'\r', u'\n'};
        for (int length = 0; length <= 8; ++length) {
            int count = 1;
            for (int i = 0; i < length; ++i)
                count *= 4;
            for (int code = 0; code < count; ++code) {
                QString text;
                // Reads code as a number in base 4, lowest digit first, so each code below
                // 4^length gives a different text. With length 3, code 14 has the digits 2, 3, 0
                // and gives "\r\na".
                for (int i = 0, c = code; i < length; ++i, c /= 4)
                    text += alphabet[c % 4];
                const QStringList expected = byEveryLine(text, marker);
                const QStringList found = byMarkedLines(text, marker);
                // The failing text is percent-encoded for the message, since its CRs and LFs could
                // not be told apart in plain output.
                if (found != expected)
                    QFAIL(qPrintable(
                        QStringLiteral("text %1").arg(QString::fromLatin1(text.toUtf8().toPercentEncoding()))));
            }
        }
    }

    // The cuts with their matchers made once against cutListingLine and cutRealAddress.
    void cuts_data()
    {
        // There is no column for the result: cuts() takes it from cutListingLine and
        // cutRealAddress, so a row only asks that both forms agree on its input.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("deleteText");
        QTest::addColumn<QString>("dollarText");
        QTest::addColumn<QString>("cutText");

        const QString start = QStringLiteral("<h3><a rel=\"priv\" href=\"");
        const QString title = QStringLiteral("\" target=\"_blank\" title=\"");
        const QString end = QStringLiteral("\">");
        const QString youku = start + QStringLiteral("http://v/id_X.html") + title + QStringLiteral("甲 乙\t丙") + end
            + QStringLiteral("甲</a></h3>");
        QTest::newRow("a Youku line") << youku << start << title << end;
        QTest::newRow("markers twice") << youku + youku << start << title << end;
        QTest::newRow("no cut marker") << start + QStringLiteral("x") + title + QStringLiteral("y") << start << title
                                       << end;
        QTest::newRow("no dollar") << QStringLiteral("abc\">") << start << title << end;
        QTest::newRow("three dollars") << QStringLiteral("a$b$c$d\">") << start << title << end;
        // The line holds "\" >" and not "\">". The cut marker comes into being only when the space
        // is gone, so a matcher that looked for it in the untouched line would differ here.
        QTest::newRow("cut marker made by the spaces going")
            << QStringLiteral("a T b\" >c") << QStringLiteral("x") << QStringLiteral("T") << end;
        // Taking "ab" out of "aabb" joins the outer letters into a new "ab". One pass leaves it
        // there; deleting until nothing is found would not.
        QTest::newRow("deleting leaves a new hit, which stays")
            << QStringLiteral("aabb$cc>") << QStringLiteral("ab") << QStringLiteral("c") << QStringLiteral(">");
        // Taken from the left without overlap, "aaaaa" holds two hits of "aa" and leaves one "a",
        // and "bbb" holds one hit of "bb" and leaves one "b".
        QTest::newRow("overlapping hits")
            << QStringLiteral("aaaaa$bbb>") << QStringLiteral("aa") << QStringLiteral("bb") << QStringLiteral(">");
        QTest::newRow("line is all markers")
            << QStringLiteral("xyz") << QStringLiteral("x") << QStringLiteral("y") << QStringLiteral("z");
        QTest::newRow("empty line") << QString() << start << title << end;
        // This row and the next two empty one marker each. An empty string is found everywhere, so
        // the prepared matchers must treat it just as the plain functions do.
        QTest::newRow("empty delete marker") << youku << QString() << title << end;
        QTest::newRow("empty dollar marker") << youku << start << QString() << end;
        QTest::newRow("empty cut marker") << youku << start << title << QString();
        QTest::newRow("CR LF and tabs stay") << QStringLiteral("a\r\n\tb$c\t\r>") << QStringLiteral("\r\n")
                                             << QStringLiteral("q") << QStringLiteral(">");
    }
    void cuts()
    {
        QFETCH(QString, line);
        QFETCH(QString, deleteText);
        QFETCH(QString, dollarText);
        QFETCH(QString, cutText);

        compareCuts(line, deleteText, dollarText, cutText);
    }

    // Every line of up to six characters made of a, b, space, tab and "$".
    void cutsOnEveryShortLine_data()
    {
        QTest::addColumn<QString>("deleteText");
        QTest::addColumn<QString>("dollarText");
        QTest::addColumn<QString>("cutText");

        QTest::newRow("a, b, $") << "a"
                                 << "b"
                                 << "$";
        // In "aba" the two markers share the "b", so only one of them can be taken. The result
        // shows which step went first.
        QTest::newRow("ab, ba, b") << "ab"
                                   << "ba"
                                   << "b";
        QTest::newRow("aa, bb, a") << "aa"
                                   << "bb"
                                   << "a";
        // The delete marker holds a space itself. It can be found only while the line still has
        // its spaces, which ties down the order of deleting and dropping them.
        QTest::newRow("a a, $, ab") << "a a"
                                    << "$"
                                    << "ab";
        QTest::newRow("tab, b$, $a") << "\t"
                                     << "b$"
                                     << "$a";
    }
    // Covers 1 + 5 + 25 + ... + 15625 = 19531 lines for each row, built as in the text test but in
    // base 5: with length 3, code 22 has the digits 2, 4, 0 and gives " $a".
    void cutsOnEveryShortLine()
    {
        QFETCH(QString, deleteText);
        QFETCH(QString, dollarText);
        QFETCH(QString, cutText);

        const QChar alphabet[] = {u'a', u'b', u' ', u'\t', u'$'};
        for (int length = 0; length <= 6; ++length) {
            int count = 1;
            for (int i = 0; i < length; ++i)
                count *= 5;
            for (int code = 0; code < count; ++code) {
                QString line;
                for (int i = 0, c = code; i < length; ++i, c /= 5)
                    line += alphabet[c % 5];
                compareCuts(line, deleteText, dollarText, cutText);
                // A failed QCOMPARE inside compareCuts returns from that function only. Without
                // this check the loop would run on through the remaining lines, and the line at
                // fault would not be named.
                if (QTest::currentTestFailed())
                    QFAIL(qPrintable(QStringLiteral("line \"%1\"").arg(line)));
            }
        }
    }

private:
    static void compareCuts(const QString &line, const QString &deleteText, const QString &dollarText,
                            const QString &cutText)
    {
        for (const bool dropTabs : {false, true}) {
            const auto expected = reelgather::cutListingLine(line, deleteText, dollarText, cutText, dropTabs);
            // The matcher is a temporary that is gone after this statement, while its result is
            // read below. The result must not point into the matcher.
            const auto cut = reelgather::ListingLineCut(deleteText, dollarText, cutText, dropTabs)(line);
            // Has to come before the fields are compared: on a mismatch it returns, so `cut` is
            // never dereferenced when only the expected value is there.
            QCOMPARE(cut.has_value(), expected.has_value());
            if (expected) {
                QCOMPARE(cut->address, expected->address);
                QCOMPARE(cut->title, expected->title);
            }
        }
        QCOMPARE(reelgather::RealAddressCut(deleteText, cutText)(line),
                 reelgather::cutRealAddress(line, deleteText, cutText));
        // Uses the row's markers a second time in other roles, the dollar marker as the one to
        // delete and the delete marker as the one to cut at. Each row thus tries two marker pairs
        // on the real-address cut.
        QCOMPARE(reelgather::RealAddressCut(dollarText, deleteText)(line),
                 reelgather::cutRealAddress(line, dollarText, deleteText));
    }
};

// Runs without an application object, as these tests handle strings only and need neither an event
// loop nor a window.
QTEST_APPLESS_MAIN(TestTextCut)
#include "tst_textcut.moc"
