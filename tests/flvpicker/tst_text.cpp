// The cutting operations and the UTF-8 decoder, one table each.

#include "flvpicker/ansi.h"
#include "flvpicker/textops.h"

#include <QtTest>

using namespace flvpicker;

// Checks the byte-cutting functions and the UTF-8 to code page 936 decoder against fixed inputs
// and results. Apart from the round trip, a test is a pair: Qt Test calls the _data function first
// to fill a table, then calls the test once per row, which fetches the columns by name and
// compares one result. Texts are byte arrays in code page 936, so positions and counts are in
// bytes, start at 1, and use 0 for "not found". The tests share no state, so rows can be added or
// reordered freely.
class TstText : public QObject {
    Q_OBJECT
private slots:
    void markerPos_data();
    void markerPos();
    void cutText_data();
    void cutText();
    void textFrom_data();
    void textFrom();
    void textUpTo_data();
    void textUpTo();
    void replaceEvery_data();
    void replaceEvery();
    void utf8ToAnsi_data();
    void utf8ToAnsi();
    void ansiRoundTrip();
};

void TstText::markerPos_data()
{
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qsizetype>("expected");
    QTest::newRow("found") << QByteArray("b") << QByteArray("abcb") << qsizetype(2);
    QTest::newRow("missing") << QByteArray("x") << QByteArray("abc") << qsizetype(0);
    // QByteArray::indexOf finds an empty needle at index 0, which would be position 1 here; the
    // expected answer is "not found".
    QTest::newRow("empty marker") << QByteArray() << QByteArray("abc") << qsizetype(0);
    QTest::newRow("empty text") << QByteArray("a") << QByteArray() << qsizetype(0);
    QTest::newRow("letter case counts") << QByteArray("Title") << QByteArray("title=") << qsizetype(0);
    // The two Chinese characters take bytes 1 to 4, so the marker starts at 5.
    QTest::newRow("right after a double-byte character") << QByteArray("\">") << gbk(u"中文\">") << qsizetype(5);
    QTest::newRow("marker longer than text") << QByteArray("abcd") << QByteArray("abc") << qsizetype(0);
}

void TstText::markerPos()
{
    QFETCH(QByteArray, marker);
    QFETCH(QByteArray, text);
    QFETCH(qsizetype, expected);
    // The namespace is needed: inside this class the bare name means the test slot, which takes no
    // arguments.
    QCOMPARE(flvpicker::markerPos(marker, text), expected);
}

void TstText::cutText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qsizetype>("start");
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray t("abcdef");
    QTest::newRow("middle") << t << qsizetype(2) << qsizetype(3) << QByteArray("bcd");
    QTest::newRow("start 0 counts as 1") << t << qsizetype(0) << qsizetype(2) << QByteArray("ab");
    // Only the start is raised to 1; the count stays 2, so the units before the text are not taken
    // off it.
    QTest::newRow("negative start counts as 1") << t << qsizetype(-5) << qsizetype(2) << QByteArray("ab");
    QTest::newRow("last unit") << t << qsizetype(6) << qsizetype(1) << QByteArray("f");
    QTest::newRow("start beyond the end") << t << qsizetype(7) << qsizetype(1) << QByteArray();
    QTest::newRow("negative count") << t << qsizetype(2) << qsizetype(-1) << QByteArray();
    QTest::newRow("zero count") << t << qsizetype(2) << qsizetype(0) << QByteArray();
    // Units 4 to 6 are all that is left, so a count of 100 gives three units.
    QTest::newRow("count past the end") << t << qsizetype(4) << qsizetype(100) << QByteArray("def");
    // The first character is units 1 and 2, the second 3 and 4, and "a" is 5; three units from 3
    // therefore take a whole character and the letter.
    QTest::newRow("a Chinese character is two units") << gbk(u"中文ab") << qsizetype(3) << qsizetype(3) << gbk(u"文a");
}

void TstText::cutText()
{
    QFETCH(QByteArray, text);
    QFETCH(qsizetype, start);
    QFETCH(qsizetype, count);
    QFETCH(QByteArray, expected);
    QCOMPARE(flvpicker::cutText(text, start, count), expected);
}

// The result starts at the marker's position plus skip, so a skip equal to the marker's length
// lands just behind it. In "ab<x>cd" the marker is at 3, and 3 + 3 = 6 is the "c".
void TstText::textFrom_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<qsizetype>("skip");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("after the marker") << QByteArray("ab<x>cd") << QByteArray("<x>") << qsizetype(3) << QByteArray("cd");
    QTest::newRow("skip one more") << QByteArray("ab<x>/cd") << QByteArray("<x>") << qsizetype(4) << QByteArray("cd");
    // A missing marker counts as position 0, so the cut starts at 0 + 3 = 3 and loses "ab" instead
    // of giving an empty result.
    QTest::newRow("missing marker drops skip-1 units")
        << QByteArray("abcdef") << QByteArray("zz") << qsizetype(3) << QByteArray("cdef");
    QTest::newRow("after Chinese text") << gbk(u"中文<b>x") << QByteArray("<b>") << qsizetype(3) << QByteArray("x");
    // Here 3 + 3 = 6 is one past the five bytes, which gives an empty text.
    QTest::newRow("marker at the end") << QByteArray("ab<x>") << QByteArray("<x>") << qsizetype(3) << QByteArray();
}

void TstText::textFrom()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, marker);
    QFETCH(qsizetype, skip);
    QFETCH(QByteArray, expected);
    QCOMPARE(flvpicker::textFrom(text, marker, skip), expected);
}

void TstText::textUpTo_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("before the marker") << QByteArray("abc\">d\">") << QByteArray("\">") << QByteArray("abc");
    // A missing marker and a marker at the very start both give an empty result, so a caller can't
    // tell the two apart from it.
    QTest::newRow("missing marker") << QByteArray("abc") << QByteArray("\">") << QByteArray();
    QTest::newRow("marker first") << QByteArray("\">abc") << QByteArray("\">") << QByteArray();
    QTest::newRow("Chinese before it") << gbk(u"第1集</a>") << QByteArray("</a>") << gbk(u"第1集");
}

void TstText::textUpTo()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, marker);
    QFETCH(QByteArray, expected);
    QCOMPARE(flvpicker::textUpTo(text, marker), expected);
}

void TstText::replaceEvery_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("oldText");
    QTest::addColumn<QByteArray>("newText");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("every occurrence, case ignored") << QByteArray("a.HTML/b.html") << QByteArray(".html")
                                                    << QByteArray("/2/1.html") << QByteArray("a/2/1.html/b/2/1.html");
    QTest::newRow("empty old text") << QByteArray("abc") << QByteArray() << QByteArray("x") << QByteArray("abc");
    // The first match takes two of the three letters and the search goes on behind it, where a
    // single "a" is too short to match.
    QTest::newRow("no overlap") << QByteArray("aaa") << QByteArray("aa") << QByteArray("b") << QByteArray("ba");
    // The search resumes behind the inserted "aa"; searching it again would find "a" without end.
    QTest::newRow("inserted text not searched again")
        << QByteArray("abab") << QByteArray("a") << QByteArray("aa") << QByteArray("aabaab");
    QTest::newRow("mixed case album-aid") << QByteArray("x/Album-AID-3") << QByteArray("album-aid")
                                          << QByteArray("album-p-1_aid") << QByteArray("x/album-p-1_aid-3");
    QTest::newRow("hyphens") << QByteArray("1-2-3") << QByteArray("-") << QByteArray("&uid=")
                             << QByteArray("1&uid=2&uid=3");
    // 0xB0 0x41 is one double-byte character whose second byte is "A".
    QTest::newRow("never at the second byte") << QByteArray("\xB0\x41"
                                                            "A")
                                              << QByteArray("a") << QByteArray("-") << QByteArray("\xB0\x41-");
    // The second bytes differ by 0x20, just as "a" and "A" do, but each pair is one character of
    // its own, so folding single bytes would give a false match.
    QTest::newRow("double-byte characters are not case-folded")
        << QByteArray("\xB0\x61") << QByteArray("\xB0\x41") << QByteArray("-") << QByteArray("\xB0\x61");
    QTest::newRow("Chinese text") << gbk(u"第一集第二集") << gbk(u"集") << QByteArray("-") << gbk(u"第一-第二-");
    QTest::newRow("removed") << QByteArray(" a b ") << QByteArray(" ") << QByteArray() << QByteArray("ab");
}

void TstText::replaceEvery()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, oldText);
    QFETCH(QByteArray, newText);
    QFETCH(QByteArray, expected);
    QCOMPARE(flvpicker::replaceEvery(text, oldText, newText), expected);
}

// A sequence that is cut off or malformed empties the whole result, even the good text before it;
// a valid character with no place in code page 936 costs only a "?".
void TstText::utf8ToAnsi_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("ASCII as it is") << QByteArray("<a href=\"x\">") << QByteArray("<a href=\"x\">");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("three-byte Chinese") << QByteArray("\xE4\xB8\xAD\xE6\x96\x87!") << gbk(u"中文!");
    QTest::newRow("two-byte") << QByteArray("\xC3\xA9") << gbk(u"é");
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // \x81 escape. Three bytes make one character, hence one "?".
    QTest::newRow("not in code page 936 becomes ?") << QByteArray("a\xE0\xB8\x81"
                                                                  "b")
                                                    << QByteArray("a?b");
    QTest::newRow("cut off at the end") << QByteArray("ab\xE4\xB8") << QByteArray();
    QTest::newRow("two-byte cut off") << QByteArray("ab\xC3") << QByteArray();
    QTest::newRow("malformed following byte") << QByteArray("a\xE4\x41\xAD"
                                                            "bc")
                                              << QByteArray();
    // The low bits of both bytes are zero, so the character is U+0000. The length argument keeps
    // that byte in the expected array, which would otherwise end before it.
    QTest::newRow("lone following byte read as a two-byte lead") << QByteArray("\x80\x80") << QByteArray("\x00", 1);
    // The low five bits of 0xC1 are 1 and the low six of 0x81 are 1: 1 * 64 + 1 = 65, which is
    // "A".
    QTest::newRow("overlong form taken by the bit rule") << QByteArray("\xC1\x81") << QByteArray("A");
    // A character beyond U+FFFF (an emoji) is four bytes; code page 936 has no place
    // for it, so it becomes "?" and the rest of the page stays.
    QTest::newRow("4-byte emoji") << QByteArray("x\xF0\x9F\x98\x80y") << QByteArray("x?y");
    // The sequence ends exactly at the last byte, so a length check that is off by one would take
    // it for cut off.
    QTest::newRow("4-byte at the end") << QByteArray("\xE4\xB8\xAD\xF0\x9F\x98\x80") << gbk(u"中?");
    QTest::newRow("highest character") << QByteArray("a\xF4\x8F\xBF\xBF") << QByteArray("a?");
    // These bytes decode to 0x110000, one above the highest character in the row before, and count
    // as malformed.
    QTest::newRow("4-byte past U+10FFFF") << QByteArray("a\xF4\x90\x80\x80") << QByteArray();
    QTest::newRow("4-byte cut off") << QByteArray("x\xF0\x9F\x98") << QByteArray();
    QTest::newRow("4-byte malformed third byte") << QByteArray("x\xF0\x9F\x41\x80y") << QByteArray();
}

void TstText::utf8ToAnsi()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expected);
    QCOMPARE(utf8ToGbk(body), expected);
}

void TstText::ansiRoundTrip()
{
    const QString s = QStringLiteral("天龙八部 第1集$XM");
    // Seven Chinese characters would be too many: there are four before the space and two around
    // the digit, so 6 * 2 bytes plus the space, the digit and "$XM" make 17.
    QCOMPARE(toGbk(s).size(), 17);
    QCOMPARE(fromGbk(toGbk(s)), s);
    // The emoji is two UTF-16 units in a QString but one character, so a single "?" must come out.
    QCOMPARE(toGbk(QStringLiteral("a\U0001F600b")), QByteArray("a?b"));
}

// No widget is used, so a QCoreApplication without a display is enough. The .moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstText)
#include "tst_text.moc"
