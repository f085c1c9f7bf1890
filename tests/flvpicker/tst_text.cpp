// The cutting operations and the UTF-8 decoder, one table each.

#include "flvpicker/address.h"
#include "flvpicker/analyzer_common.h"
#include "flvpicker/ansi.h"
#include "flvpicker/textops.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest>

#include <thread>

using namespace flvpicker;

namespace {

// The conversion as it first was, through a string of UTF-16 units and an encoder of
// its own: what the single pass must give, byte for byte.
QByteArray referenceUtf8ToGbk(const QByteArray &body)
{
    // Every sequence is first turned into UTF-16 units here and encoded only at the end. One bad
    // sequence anywhere returns an empty array, so the good text before it is dropped as well.
    QString wide;
    const qsizetype n = body.size();
    qsizetype i = 0;
    // Reads one following byte into its low six bits. It fails at the end of the body or when the
    // top bits are not 10, and the caller then gives up on the whole body, so it does not matter
    // that a bad byte has already been consumed.
    auto trail = [&](char16_t &unit) {
        if (i >= n)
            return false;
        const auto b = static_cast<unsigned char>(body[i++]);
        if ((b & 0xC0) != 0x80)
            return false;
        unit = char16_t(b & 0x3F);
        return true;
    };
    while (i < n) {
        // The cast matters where char is signed: a byte such as 0xE4 would otherwise be negative
        // and pass the test for ASCII below.
        const auto lead = static_cast<unsigned char>(body[i++]);
        if (lead < 0x80) {
            wide.append(QChar(char16_t(lead)));
            continue;
        }
        char16_t t1 = 0, t2 = 0, t3 = 0;
        // Only bits of the lead are looked at, never whether it is a legal one. 11110xxx is taken
        // first, then a clear 0x20 bit means two bytes (0x80 to 0x9F as well as 0xC0 to 0xDF), and
        // everything else means three, including 0xA0 to 0xBF and 0xF8 to 0xFF.
        if ((lead & 0xF8) == 0xF0) {
            if (!trail(t1) || !trail(t2) || !trail(t3))
                return {};
            // For F0 9F 98 80 the parts are 0, 0x1F, 0x18 and 0, giving 0x1F000 | 0x600 = U+1F600.
            const char32_t c = (char32_t(lead & 0x07) << 18) | (char32_t(t1) << 12) | (char32_t(t2) << 6) | t3;
            // Four bytes can hold more than Unicode has: F4 8F BF BF is exactly U+10FFFF and
            // passes, F4 90 80 80 comes to 0x110000 and empties the result.
            if (c > 0x10FFFF)
                return {};
            // A character beyond U+FFFF needs two UTF-16 units; U+1F600 becomes D83D DE00.
            const char16_t pair[2] = {QChar::highSurrogate(c), QChar::lowSurrogate(c)};
            wide.append(QStringView(pair, 2));
        } else if ((lead & 0x20) == 0) {
            if (!trail(t1))
                return {};
            // Overlong forms are not refused: C1 81 gives (1 << 6) | 1 = 0x41, the letter "A", and
            // 80 80 gives U+0000.
            wide.append(QChar(char16_t(((lead & 0x1F) << 6) | t1)));
        } else {
            if (!trail(t1) || !trail(t2))
                return {};
            // E4 B8 AD gives 0x4000 | 0xE00 | 0x2D = U+4E2D. Surrogate values pass through
            // unchecked, so two neighbouring three-byte sequences can form a pair that the encoder
            // sees as one character.
            wide.append(QChar(char16_t(((lead & 0x0F) << 12) | (t1 << 6) | t2)));
        }
    }
    // A new encoder for each call carries nothing over from an earlier body, which is what makes
    // the result fit to compare with.
    QStringEncoder encoder("GBK");
    return encoder.encode(wide);
}

// Every character of the first 65,536 but the surrogates, each as UTF-8.
QByteArray everyCharacterOfThePlane()
{
    QString all;
    // The counter is wider than 16 bits because a char16_t could never exceed 0xFFFF and the loop
    // would not end. Counting starts at 1, so U+0000 is left out.
    for (char32_t c = 1; c <= 0xFFFF; ++c) {
        if (!QChar::isSurrogate(c))
            all.append(QChar(char16_t(c)));
    }
    return all.toUtf8();
}

// The value of each byte equals its index, so callers cut ranges by value: left(128) is all of
// ASCII, and mid(0x21, ...) starts at "!".
QByteArray everyByte()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    return all;
}

}  // namespace

// Qt Test runs each private slot as a test and, where a slot of the same name with "_data" exists,
// calls that first and then runs the test once per row. Column names in the table must match the
// QFETCH names, and the types must match too.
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
    void utf8ToGbkAsBefore_data();
    void utf8ToGbkAsBefore();
    void convertersStartAfresh_data();
    void convertersStartAfresh();
    void convertersOnAnotherThread();
    void plainAddressAsItIs_data();
    void plainAddressAsItIs();
    void everyByteAnywhereInAnAddress();
    void fromGbkAsTheDecoder_data();
    void fromGbkAsTheDecoder();
    void everyDoubleByteSequence();
};

// Positions count bytes from 1, and 0 means not found. The numbers are written as qsizetype(...)
// because a bare int would not match the type of the column.
void TstText::markerPos_data()
{
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qsizetype>("expected");
    QTest::newRow("found") << QByteArray("b") << QByteArray("abcb") << qsizetype(2);
    QTest::newRow("missing") << QByteArray("x") << QByteArray("abc") << qsizetype(0);
    QTest::newRow("empty marker") << QByteArray() << QByteArray("abc") << qsizetype(0);
    QTest::newRow("empty text") << QByteArray("a") << QByteArray() << qsizetype(0);
    QTest::newRow("letter case counts") << QByteArray("Title") << QByteArray("title=") << qsizetype(0);
    // The two Chinese characters take four bytes, so the marker starts at byte 5, not at character
    // 3.
    QTest::newRow("right after a double-byte character") << QByteArray("\">") << gbk(u"中文\">") << qsizetype(5);
    QTest::newRow("marker longer than text") << QByteArray("abcd") << QByteArray("abc") << qsizetype(0);
    // Each of the 600 leading "<" matches the first byte of the marker and then fails, so the
    // search has to recover from many false starts before 601. The second copy of the marker must
    // not be the one reported.
    QTest::newRow("first of several in a long text")
        << QByteArray("<a rel=\"priv\" href=\"")
        << QByteArray(600, '<') + "<a rel=\"priv\" href=\"x<a rel=\"priv\" href=\"" << qsizetype(601);
    QTest::newRow("missing from a long text") << QByteArray("fo.addVariable(") << QByteArray(700, 'f') << qsizetype(0);
    QTest::newRow("at the very end") << QByteArray("\");") << QByteArray("ab\");") << qsizetype(3);
}

void TstText::markerPos()
{
    QFETCH(QByteArray, marker);
    QFETCH(QByteArray, text);
    QFETCH(qsizetype, expected);
    // The qualification is needed here and in the tests below: inside the class the plain name
    // means the test slot, which hides the function under test.
    QCOMPARE(flvpicker::markerPos(marker, text), expected);
    QCOMPARE(flvpicker::markerPos(QByteArrayView(marker), QByteArrayView(text)), expected);
    // The search has three ways in, by arrays, by views and by a Marker built beforehand, and all
    // must agree on each row.
    QCOMPARE(Marker(marker).posIn(text), expected);
}

// The start counts from 1 and the count is in bytes: 2 and 3 on "abcdef" give "bcd". A start below
// 1 is moved to 1 without shortening the count, so -5 and 2 still give "ab".
void TstText::cutText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qsizetype>("start");
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray t("abcdef");
    QTest::newRow("middle") << t << qsizetype(2) << qsizetype(3) << QByteArray("bcd");
    QTest::newRow("start 0 counts as 1") << t << qsizetype(0) << qsizetype(2) << QByteArray("ab");
    QTest::newRow("negative start counts as 1") << t << qsizetype(-5) << qsizetype(2) << QByteArray("ab");
    QTest::newRow("last unit") << t << qsizetype(6) << qsizetype(1) << QByteArray("f");
    QTest::newRow("start beyond the end") << t << qsizetype(7) << qsizetype(1) << QByteArray();
    QTest::newRow("negative count") << t << qsizetype(2) << qsizetype(-1) << QByteArray();
    QTest::newRow("zero count") << t << qsizetype(2) << qsizetype(0) << QByteArray();
    // Only three bytes remain from position 4, so the count is cut down to what is there.
    QTest::newRow("count past the end") << t << qsizetype(4) << qsizetype(100) << QByteArray("def");
    // Byte 3 is where the second character starts; its two bytes and the "a" make up the three. A
    // start of 2 would split the first character.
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

// The skip is counted from the first byte of the marker, so passing the marker's own length lands
// just behind it: "<x>" at 3 plus 3 starts the result at 6.
void TstText::textFrom_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<qsizetype>("skip");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("after the marker") << QByteArray("ab<x>cd") << QByteArray("<x>") << qsizetype(3) << QByteArray("cd");
    QTest::newRow("skip one more") << QByteArray("ab<x>/cd") << QByteArray("<x>") << qsizetype(4) << QByteArray("cd");
    // A missing marker has position 0, and 0 + 3 makes the result start at byte 3. The text is not
    // returned whole, nor is it emptied.
    QTest::newRow("missing marker drops skip-1 units")
        << QByteArray("abcdef") << QByteArray("zz") << qsizetype(3) << QByteArray("cdef");
    QTest::newRow("after Chinese text") << gbk(u"中文<b>x") << QByteArray("<b>") << qsizetype(3) << QByteArray("x");
    // The start works out as 6 in a text of 5 bytes, which gives an empty result rather than a
    // failure.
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

// The result ends one byte before the first occurrence: marker at 4, three bytes kept. A missing
// marker gives the same empty result as a marker at the very start, so a caller cannot tell the
// two apart from the result alone.
void TstText::textUpTo_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("before the marker") << QByteArray("abc\">d\">") << QByteArray("\">") << QByteArray("abc");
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

// Matching ignores the case of ASCII letters, while the new text goes in exactly as given. The
// scan moves by whole characters of the double-byte text, so half of a character never matches.
void TstText::replaceEvery_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("oldText");
    QTest::addColumn<QByteArray>("newText");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("every occurrence, case ignored") << QByteArray("a.HTML/b.html") << QByteArray(".html")
                                                    << QByteArray("/2/1.html") << QByteArray("a/2/1.html/b/2/1.html");
    QTest::newRow("empty old text") << QByteArray("abc") << QByteArray() << QByteArray("x") << QByteArray("abc");
    // The first two letters are used up by one match, and the single "a" left over is too short
    // for another.
    QTest::newRow("no overlap") << QByteArray("aaa") << QByteArray("aa") << QByteArray("b") << QByteArray("ba");
    // The new text contains the old one; searching it again would never come to an end.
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
    // 0x61 and 0x41 are "a" and "A" only when they stand alone. As second bytes they make two
    // different characters, so the text stays as it was.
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

// Two kinds of trouble are kept apart: a well-formed character without a place in the code page
// costs one "?", while a malformed or cut-off sequence empties the whole result.
void TstText::utf8ToAnsi_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("ASCII as it is") << QByteArray("<a href=\"x\">") << QByteArray("<a href=\"x\">");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("three-byte Chinese") << QByteArray("\xE4\xB8\xAD\xE6\x96\x87!") << gbk(u"中文!");
    QTest::newRow("two-byte") << QByteArray("\xC3\xA9") << gbk(u"é");
    // The literal is split because a hex escape takes in every hex digit that follows: "\x81b"
    // would be read as one escape.
    QTest::newRow("not in code page 936 becomes ?") << QByteArray("a\xE0\xB8\x81"
                                                                  "b")
                                                    << QByteArray("a?b");
    QTest::newRow("cut off at the end") << QByteArray("ab\xE4\xB8") << QByteArray();
    QTest::newRow("two-byte cut off") << QByteArray("ab\xC3") << QByteArray();
    QTest::newRow("malformed following byte") << QByteArray("a\xE4\x41\xAD"
                                                            "bc")
                                              << QByteArray();
    // The length is passed explicitly, since the expected result is a single zero byte and a plain
    // literal would end before it.
    QTest::newRow("lone following byte read as a two-byte lead") << QByteArray("\x80\x80") << QByteArray("\x00", 1);
    QTest::newRow("overlong form taken by the bit rule") << QByteArray("\xC1\x81") << QByteArray("A");
    // A character beyond U+FFFF (an emoji) is four bytes; code page 936 has no place
    // for it, so it becomes "?" and the rest of the page stays.
    QTest::newRow("4-byte emoji") << QByteArray("x\xF0\x9F\x98\x80y") << QByteArray("x?y");
    QTest::newRow("4-byte at the end") << QByteArray("\xE4\xB8\xAD\xF0\x9F\x98\x80") << gbk(u"中?");
    QTest::newRow("highest character") << QByteArray("a\xF4\x8F\xBF\xBF") << QByteArray("a?");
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
    // Seven Chinese characters at two bytes each would be 14, but there are six here: 12 bytes,
    // plus the space, the "1" and the three of "$XM", make 17.
    QCOMPARE(toGbk(s).size(), 17);
    QCOMPARE(fromGbk(toGbk(s)), s);
    // The emoji is two UTF-16 units in the string but must give one "?", not two.
    QCOMPARE(toGbk(QStringLiteral("a\U0001F600b")), QByteArray("a?b"));
}

// The table has no expected column: the test works it out with the reference conversion, so a new
// row needs only its input.
void TstText::utf8ToGbkAsBefore_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one ASCII byte") << QByteArray("a");
    QTest::newRow("ASCII page")
        << QByteArray("<html><a rel=\"priv\" href=\"http://v/1.html\" target=\"_blank\">\r\n").repeated(20);
    QTest::newRow("every ASCII byte") << everyByte().left(128);
    // Three bytes in front shift every value to another alignment, for code that handles ASCII
    // several bytes at a time.
    QTest::newRow("every ASCII byte, off the word boundary") << QByteArray("xyz") + everyByte().left(128);
    QTest::newRow("Chinese") << QString::fromUtf16(u"天龙八部 第1集$XM，。“中文”").toUtf8();
    QTest::newRow("Chinese among ASCII") << QString::fromUtf16(
                                                u"<a title=\"仙剑奇侠传 第01集\">fo.addVariable(\"VideoIDS\",\"XMT\");")
                                                .toUtf8()
                                                .repeated(9);
    QTest::newRow("Chinese alone") << QString::fromUtf16(u"中").toUtf8();
    QTest::newRow("Chinese at the very end") << QString::fromUtf16(u"ab中文").toUtf8();
    // A single byte follows the last three-byte sequence, the case between ending on the character
    // and having plenty of text behind it.
    QTest::newRow("Chinese one byte before the end") << QString::fromUtf16(u"中文").toUtf8() + "z";
    QTest::newRow("two-byte") << QString::fromUtf16(u"é·ü×÷").toUtf8();
    QTest::newRow("every character of the plane") << everyCharacterOfThePlane();
    QTest::newRow("4-byte emoji") << QByteArray("x\xF0\x9F\x98\x80y");
    QTest::newRow("4-byte among Chinese") << QString::fromUtf16(u"中\U0001F600文\U00020000").toUtf8();
    QTest::newRow("highest character") << QByteArray("a\xF4\x8F\xBF\xBF");
    QTest::newRow("4-byte past U+10FFFF") << QByteArray("a\xF4\x90\x80\x80");
    QTest::newRow("4-byte cut off") << QByteArray("x\xF0\x9F\x98");
    QTest::newRow("4-byte malformed") << QByteArray("x\xF0\x9F\x41\x80y");
    QTest::newRow("three-byte cut off") << QByteArray("ab\xE4\xB8");
    QTest::newRow("two-byte cut off") << QByteArray("ab\xC3");
    QTest::newRow("malformed following byte") << QByteArray("a\xE4\x41\xAD"
                                                            "bc");
    QTest::newRow("malformed after a long ASCII stretch") << QByteArray(100, 'a') + "\xC3(";
    // 80 80 is read as a two-byte form, but 0xA0 has the 0x20 bit set and so takes both bytes
    // after it. Five bytes make two U+0000.
    QTest::newRow("lone following bytes") << QByteArray("\x80\x80\xA0\x80\x80");
    QTest::newRow("overlong forms") << QByteArray("\xC1\x81\xC0\x80\xE0\x81\x81");
    // F8 80 80 keeps only the low four bits of its lead and gives U+8000; FF BF BF gives U+FFFF.
    QTest::newRow("leads past 11110xxx") << QByteArray("\xF8\x80\x80\xFF\xBF\xBF");
    QTest::newRow("not in code page 936") << QByteArray("a\xE0\xB8\x81"
                                                        "b\xD7\x90");
    QTest::newRow("euro sign") << QByteArray("\xE2\x82\xAC");
    QTest::newRow("private use") << QByteArray("\xEE\x80\x80\xEF\xBF\xBF");
    // Surrogates written as three-byte sequences pair up with their neighbours or
    // stand alone, as the text's conversion has them.
    QTest::newRow("surrogate pair in two three-byte sequences") << QByteArray("a\xED\xA0\xBD\xED\xB8\x80z");
    // ED A0 80 is U+D800, which has no partner in the "z" that follows.
    QTest::newRow("lone high surrogate") << QByteArray("a\xED\xA0\x80z");
    QTest::newRow("lone high surrogate at the end") << QByteArray("\xE4\xB8\xAD\xED\xA0\x80");
    QTest::newRow("lone low surrogate") << QByteArray("a\xED\xB0\x80z");
    // The units are D800 D83D DE00: the first stands alone, and must not take the high half of the
    // real pair as its partner.
    QTest::newRow("high surrogate before a 4-byte character") << QByteArray("\xED\xA0\x80\xF0\x9F\x98\x80");
    QTest::newRow("4-byte character before a low surrogate") << QByteArray("\xF0\x9F\x98\x80\xED\xB0\x80");
    // The cut-off sequence must still empty the result when a surrogate is waiting for its
    // partner.
    QTest::newRow("surrogate, then malformed") << QByteArray("\xED\xA0\x80\xC3");
}

void TstText::utf8ToGbkAsBefore()
{
    QFETCH(QByteArray, body);
    const QByteArray expected = referenceUtf8ToGbk(body);
    QCOMPARE(utf8ToGbk(body), expected);
    // Once more, with what the thread has learnt of the characters.
    QCOMPARE(utf8ToGbk(body), expected);
}

void TstText::convertersStartAfresh_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    // If the leftover D6 were kept, it would join the D0 of the next input into one character, D6
    // D0, and the difference would show.
    QTest::newRow("lead byte cut off") << QByteArray("ab\xD6") << QByteArray("\xD0x");
    QTest::newRow("invalid pair") << QByteArray("\x81\x20") << QByteArray("\xD6\xD0");
    QTest::newRow("empty after") << gbk(u"中文") << QByteArray();
}

// A converter kept for the thread gives what a new one gives for each call, whatever
// the call before it left unfinished.
void TstText::convertersStartAfresh()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    // This order puts each input after the other and the first one also after itself, so a
    // leftover from either has a following call to show up in.
    for (const QByteArray &bytes : {first, second, first, first, second}) {
        QStringDecoder decoder("GBK");
        QCOMPARE(fromGbk(bytes), decoder.decode(bytes));
        // Latin-1 turns each byte into one unit of the same value. The high surrogate at the end
        // has no low one behind it, which leaves the encoder in the middle of a pair.
        const QString text = QString::fromLatin1(bytes) + QChar(QChar::highSurrogate(0x1F600));
        QStringEncoder encoder("GBK");
        QCOMPARE(toGbk(text), encoder.encode(text));
    }
}

void TstText::convertersOnAnotherThread()
{
    QByteArray there;
    QString back;
    // The worker only stores its results. A failing QCOMPARE returns from the function it stands
    // in, which here would be just the lambda.
    std::thread worker([&] {
        there = utf8ToGbk(QString::fromUtf16(u"第一集").toUtf8());
        back = fromGbk(there);
    });
    // Both variables are captured by reference, so they may be read only after the join.
    worker.join();
    QCOMPARE(there, gbk(u"第一集"));
    QCOMPARE(back, QString::fromUtf16(u"第一集"));
}

void TstText::plainAddressAsItIs_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("plain") << QByteArray("http://v.youku.com/v_show/id_XMTAx.html");
    // 0x7E - 0x20 is 94 bytes, "!" to "~"; the space and DEL on either side have rows of their
    // own.
    QTest::newRow("every printable byte") << everyByte().mid(0x21, 0x7E - 0x20);
    QTest::newRow("percent-encoded already") << QByteArray("http://a/%D6%D0?x=1&y=%");
    QTest::newRow("space") << QByteArray("http://a/b c");
    QTest::newRow("control byte") << QByteArray("http://a/\tb");
    QTest::newRow("DEL") << QByteArray("http://a/\x7F");
    QTest::newRow("Chinese") << QByteArray("http://a/") + gbk(u"中文");
}

// An address goes out as the charset's own conversion has it, plain ASCII or not.
void TstText::plainAddressAsItIs()
{
    QFETCH(QByteArray, address);
    // The address is held as GBK bytes, so the UTF-8 form goes through decoded text, while the GBK
    // form below encodes the bytes directly.
    QCOMPARE(detail::addressInCharset(address, Charset::Utf8), utf8Address(fromGbk(address)));
    QCOMPARE(detail::addressInCharset(address, Charset::Gbk), percentEncoded(address));
}

// Every byte value at every place of an address of two and a half words.
void TstText::everyByteAnywhereInAnAddress()
{
    // The 19 bytes are two full words of eight and three left over, so the changed byte also falls
    // in the tail that fills no word.
    const QByteArray plain("http://a/bcdefghijk");
    for (int b = 0; b < 256; ++b) {
        for (qsizetype at = 0; at < plain.size(); ++at) {
            // Each pass starts from an untouched copy, so exactly one place differs from the plain
            // address.
            QByteArray address = plain;
            address[at] = char(b);
            QCOMPARE(detail::addressInCharset(address, Charset::Utf8), utf8Address(fromGbk(address)));
            QCOMPARE(detail::addressInCharset(address, Charset::Gbk), percentEncoded(address));
        }
    }
}

void TstText::fromGbkAsTheDecoder_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("every ASCII byte") << everyByte().left(128);
    QTest::newRow("every byte") << everyByte();
    QTest::newRow("Chinese line") << gbk(u"仙剑奇侠传 第01集$\"XMTAxNjM0\"");
    QTest::newRow("Chinese, then a byte of its own") << gbk(u"中文") + "\x80";
    QTest::newRow("lead byte cut off") << gbk(u"中文") + "\xD6";
    QTest::newRow("lead byte before a space") << QByteArray("a\x81 b");
    // The valid pair B0 A1 after the broken one shows whether decoding picks up again at the same
    // byte as the decoder does.
    QTest::newRow("lead byte before a control byte") << QByteArray("\xB0\x0A\xB0\xA1");
    QTest::newRow("euro sign") << QByteArray("\x80");
    QTest::newRow("0xFF") << QByteArray("a\xFF");
    QTest::newRow("user-defined area") << QByteArray("\xAA\xA1\xFE\xFE");
    QTest::newRow("question marks of the conversion") << utf8ToGbk("a\xE0\xB8\x81\xF0\x9F\x98\x80");
}

// Decoding goes through a table of what the thread has learnt; the text is what the
// decoder gives, the second time as the first.
void TstText::fromGbkAsTheDecoder()
{
    QFETCH(QByteArray, bytes);
    QStringDecoder decoder("GBK");
    // Naming QString as the type makes the decoding happen here, once; decode() itself returns an
    // object that converts only when it is assigned.
    const QString expected = decoder.decode(bytes);
    QCOMPARE(fromGbk(bytes), expected);
    QCOMPARE(fromGbk(bytes), expected);
}

// Every lead byte with every byte after it, between two ASCII letters.
void TstText::everyDoubleByteSequence()
{
    QStringDecoder decoder("GBK");
    // The first round may meet a pair for the first time; the second asks for all of them again
    // once they have been seen.
    for (int round = 0; round < 2; ++round) {
        for (int lead = 0x80; lead <= 0xFF; ++lead) {
            for (int trail = 0; trail <= 0xFF; ++trail) {
                // The letters show how far a sequence reaches: a broken pair that takes in too
                // much or too little changes what becomes of the "b".
                QByteArray bytes("a");
                bytes.append(char(lead)).append(char(trail)).append('b');
                // One decoder serves all 65,536 passes, so it must forget anything unfinished
                // before the next sequence.
                decoder.resetState();
                const QString expected = decoder.decode(bytes);
                // A plain comparison is used so that the failure can name the pair in hex, such as
                // "81 20", which QCOMPARE would not do.
                if (fromGbk(bytes) != expected)
                    QFAIL(qPrintable(QStringLiteral("%1 %2").arg(lead, 0, 16).arg(trail, 0, 16)));
            }
        }
    }
}

// The main function made here sets up a core application without a GUI, so no display is needed.
// The moc file is included below because the Q_OBJECT class is declared in this source and not in
// a header.
QTEST_GUILESS_MAIN(TstText)
#include "tst_text.moc"
