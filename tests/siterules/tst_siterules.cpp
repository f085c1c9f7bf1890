// The rule sites' core without the command line: entities, charsets, and runs over a
// fetcher of fixed pages (a map of address to body), so that each step's edge can be
// set up exactly.

#include "siterules/siterules.h"

#include <QHash>
#include <QStringEncoder>
#include <QTest>

using namespace siterules;

using RuleValues = QMap<QString, QString>;
using PageMap = QHash<QString, QByteArray>;

// Each test is a table of rows and a short function that runs one row. No row touches the network:
// the pages of a run come from a map held in the row.
class TestSiteRules : public QObject {
    Q_OBJECT

private slots:
    void entities_data();
    void entities();
    void charsets_data();
    void charsets();
    void runs_data();
    void runs();
};

void TestSiteRules::entities_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("named") << QStringLiteral("a &amp; b &lt;c&gt; &quot;d&quot; &apos;")
                           << QStringLiteral("a & b <c> \"d\" '");
    // Decimal 65 is A, hexadecimal 42 and 43 are B and C with either case of the x, and 31532 is
    // 7B2C in hexadecimal, the code of 第.
    QTest::newRow("numbers") << QStringLiteral("&#65;&#x42;&#X43;&#31532;") << QStringLiteral("ABC第");
    // 1114112 is hexadecimal 110000, one past the last Unicode code point, and D800 is the first
    // surrogate, which is no character by itself. Such references stay as written and are not
    // replaced or removed.
    QTest::newRow("beyond Unicode, zero and surrogates stay")
        << QStringLiteral("&#1114112;&#0;&#xD800;") << QStringLiteral("&#1114112;&#0;&#xD800;");
    // This code point does not fit in one QChar, so the decoder has to produce a surrogate pair.
    // The expected text is built from the four UTF-8 bytes.
    QTest::newRow("astral") << QStringLiteral("&#x1F600;") << QString::fromUtf8("\xF0\x9F\x98\x80");
    // A name that is not known, a reference without its semicolon and one with an empty name are
    // all left alone.
    QTest::newRow("unknown and unended") << QStringLiteral("&nope; &amp &;") << QStringLiteral("&nope; &amp &;");
    // Decoded text is not scanned again: the first five characters become an ampersand, and the
    // "amp;" after it must not turn the result into a bare "&".
    QTest::newRow("not twice") << QStringLiteral("&amp;amp;") << QStringLiteral("&amp;");
    QTest::newRow("line ends kept") << QStringLiteral("a\r\nb\rc\n&amp;") << QStringLiteral("a\r\nb\rc\n&");
}

void TestSiteRules::entities()
{
    QFETCH(QString, text);
    QFETCH(QString, decoded);
    QCOMPARE(decodeEntities(text), decoded);
}

void TestSiteRules::charsets_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("charset");
    QTest::addColumn<QString>("text");
    const QString han = QStringLiteral("天龍八部 第01集");
    // Which legacy encodings exist depends on how Qt was built, so the encoder is checked before
    // its bytes are used as test input.
    QStringEncoder big5("Big5");
    QVERIFY(big5.isValid());
    const QByteArray big5Bytes = big5(han);
    // GB18030 extends GBK and GB2312 and encodes these four characters with the same bytes, so one
    // array serves both the gbk row and the gb2312 row.
    QStringEncoder gbk("GB18030");
    const QByteArray gbkBytes = gbk(QStringLiteral("武林外传"));
    QTest::newRow("utf-8") << han.toUtf8() << int(Charset::Utf8) << han;
    QTest::newRow("gbk") << gbkBytes << int(Charset::Gbk) << QStringLiteral("武林外传");
    QTest::newRow("big5") << big5Bytes << int(Charset::Big5) << han;
    // The tag is plain ASCII, which reads the same in Big5, so it can be put in front of the
    // encoded bytes. It stays in the decoded text.
    QTest::newRow("meta big5") << QByteArray("<meta charset=\"big5\">") + big5Bytes << int(Charset::Meta)
                               << QStringLiteral("<meta charset=\"big5\">") + han;
    // Here the charset stands inside the content attribute of a tag in capitals, and must be found
    // there as well.
    QTest::newRow("meta gb2312 in http-equiv")
        << QByteArray("<META http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">") + gbkBytes
        << int(Charset::Meta)
        << QStringLiteral("<META http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">武林外传");
    QTest::newRow("no meta is utf-8") << han.toUtf8() << int(Charset::Meta) << han;
}

void TestSiteRules::charsets()
{
    QFETCH(QByteArray, body);
    QFETCH(int, charset);
    QFETCH(QString, text);
    QCOMPARE(decodePage(body, Charset(charset)), text);
}

// A row gives the rule's keys, the pages that exist, the start address, and then the exact output,
// the addresses asked for in order, and the outcome as an int. An address missing from the pages
// is answered with a 404.
void TestSiteRules::runs_data()
{
    QTest::addColumn<RuleValues>("rule");
    QTest::addColumn<PageMap>("pages");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QStringList>("fetches");
    QTest::addColumn<int>("outcome");

    using Map = QMap<QString, QString>;
    using Pages = QHash<QString, QByteArray>;
    const QString h = QStringLiteral("http://h/");
    // The groups named link and title supply an entry's two parts. The rows below add keys to
    // copies of this map.
    const Map regexEntries{
        {QStringLiteral("entryRegex"), QStringLiteral("<a href=\"(?<link>[^\"]*)\">(?<title>[^<]*)</a>")}};

    // The next link: the nearest pair, resolved, and an address already fetched ends it.
    Map next = regexEntries;
    next.insert(QStringLiteral("pages"), QStringLiteral("next"));
    next.insert(QStringLiteral("nextStart"), QStringLiteral("<a href=\""));
    next.insert(QStringLiteral("nextEnd"), QStringLiteral("\">next</a>"));
    // The next link is an anchor too, so the entry pattern also lists it as "next". On d/2,
    // "../d/1" leads back to the first page, which has been fetched, so there is no third fetch.
    QTest::newRow("next links, a loop back ends the chain")
        << next
        << Pages{{h + QStringLiteral("d/1"), "<a href=\"e/1\">one</a> <a href=\"2\">next</a>"},
                 {h + QStringLiteral("d/2"), "<a href=\"/e/2\">two</a> <a href=\"../d/1\">next</a>"}}
        << h + QStringLiteral("d/1")
        << QStringLiteral("one$http://h/d/e/1\r\nnext$http://h/d/2\r\ntwo$http://h/e/2\r\nnext$http://h/d/1\r\n")
        << QStringList{h + QStringLiteral("d/1"), h + QStringLiteral("d/2")} << int(collect::Outcome::Done);

    // A later page that fails: the lines so far, and the run broke off.
    Map fixed = regexEntries;
    fixed.insert(QStringLiteral("listPage"), QStringLiteral("{0}?p={page}"));
    fixed.insert(QStringLiteral("pages"), QStringLiteral("fixed"));
    fixed.insert(QStringLiteral("pageCount"), QStringLiteral("3"));
    // The failure of page 2 does not end the loop: page 3 is still fetched and its line follows
    // that of page 1. Only the outcome tells that something is missing.
    QTest::newRow("fixed count, a page missing")
        << fixed
        << Pages{{h + QStringLiteral("l?p=1"), "<a href=\"x\">a</a>"},
                 {h + QStringLiteral("l?p=3"), "<a href=\"y\">c</a>"}}
        << h + QStringLiteral("l") << QStringLiteral("a$http://h/x\r\nc$http://h/y\r\n")
        << QStringList{h + QStringLiteral("l?p=1"), h + QStringLiteral("l?p=2"), h + QStringLiteral("l?p=3")}
        << int(collect::Outcome::BrokeOff);

    // The first page missing: nothing, and the run never started.
    QTest::newRow("first page missing") << regexEntries << Pages{} << h + QStringLiteral("l") << QString()
                                        << QStringList{h + QStringLiteral("l")} << int(collect::Outcome::NotStarted);

    // JSON: numbers as text, items without the fields left out, a path through an array.
    const Map json{{QStringLiteral("format"), QStringLiteral("json")},
                   {QStringLiteral("listPath"), QStringLiteral("/data/0/items")},
                   {QStringLiteral("titleField"), QStringLiteral("n")},
                   {QStringLiteral("linkField"), QStringLiteral("id")},
                   {QStringLiteral("links"), QStringLiteral("keep")},
                   {QStringLiteral("line"), QStringLiteral("{index}:{title}={value}")},
                   {QStringLiteral("lineEnd"), QStringLiteral("\n")}};
    // The path goes through "data", its element 0 and then "items". The item "b" has no id and is
    // skipped without using up an index, so the third item is number 2. The boolean turns into the
    // text "true", and "x y" keeps its space because links are kept as they are.
    QTest::newRow("json fields")
        << json
        << Pages{{h + QStringLiteral("j"),
                  R"({"data":[{"items":[{"n":"a","id":7},{"n":"b"},{"n":true,"id":"x y"}]}]})"}}
        << h + QStringLiteral("j") << QStringLiteral("1:a=7\n2:true=x y\n") << QStringList{h + QStringLiteral("j")}
        << int(collect::Outcome::Done);

    // A play list: sources by $$$, episodes by #, an episode without "$" is its address.
    Map play = json;
    // The addresses now come out of the play list field, so the rule no longer names a link field.
    play.remove(QStringLiteral("linkField"));
    play.insert(QStringLiteral("listPath"), QStringLiteral("/list"));
    play.insert(QStringLiteral("playListField"), QStringLiteral("u"));
    play.insert(QStringLiteral("sourceField"), QStringLiteral("f"));
    play.insert(QStringLiteral("line"), QStringLiteral("{name}/{source}/{title}${value}"));
    // The second list in "u" belongs to the second name in "f", matched by position. The empty
    // pieces after the doubled # give no line. The last episode has no title, so its line has
    // nothing between the slash and the dollar sign. {name} is the item's title, {title} the
    // episode's.
    QTest::newRow("json play list")
        << play
        << Pages{{h + QStringLiteral("j"),
                  R"({"list":[{"n":"剧","f":"s1$$$s2","u":"第1集$http://a/1#第2集$http://a/2##$$$http://b/1"}]})"}}
        << h + QStringLiteral("j")
        << QStringLiteral("剧/s1/第1集$http://a/1\n剧/s1/第2集$http://a/2\n剧/s2/$http://b/1\n")
        << QStringList{h + QStringLiteral("j")} << int(collect::Outcome::Done);

    // The second pass: a value per entry, a failure line naming the address, entities.
    Map second = regexEntries;
    // The captured group becomes the entry's value in place of its address, so "v=k1" on page e1
    // ends up as k1 in the output.
    second.insert(QStringLiteral("valueRegex"), QStringLiteral("v=(\\w+)"));
    second.insert(QStringLiteral("failure"), QStringLiteral("gone: {title} {address}"));
    second.insert(QStringLiteral("entities"), QStringLiteral("decode"));
    second.insert(QStringLiteral("order"), QStringLiteral("reverse"));
    // Entry pages are fetched in page order, e1, e2, e3, and only the lines are reversed. Page e2
    // is missing and e3 loads but has no match; both get the failure line and make the outcome
    // DoneWithFailures.
    QTest::newRow("second pass, failure line, reverse")
        << second
        << Pages{{h + QStringLiteral("l"),
                  "<a href=\"e1\">one &amp; a</a><a href=\"e2\">two</a><a href=\"e3\">three</a>"},
                 {h + QStringLiteral("e1"), "v=k1"},
                 {h + QStringLiteral("e3"), "nothing"}}
        << h + QStringLiteral("l")
        << QStringLiteral("gone: three http://h/e3\r\ngone: two http://h/e2\r\none & a$k1\r\n")
        << QStringList{h + QStringLiteral("l"), h + QStringLiteral("e1"), h + QStringLiteral("e2"),
                       h + QStringLiteral("e3")}
        << int(collect::Outcome::DoneWithFailures);

    // Spaces trimmed in titles and values; markers for the entries without an end.
    const Map trimmed{
        {QStringLiteral("entryStart"), QStringLiteral("<li>")}, {QStringLiteral("titleStart"), QStringLiteral("t=")},
        {QStringLiteral("titleEnd"), QStringLiteral(";")},      {QStringLiteral("linkStart"), QStringLiteral("l=")},
        {QStringLiteral("linkEnd"), QStringLiteral(";")},       {QStringLiteral("links"), QStringLiteral("keep")},
        {QStringLiteral("spaces"), QStringLiteral("trim")}};
    // Without an end marker an entry reaches to the next "<li>" or the end of the page. The first
    // loses its outer spaces but keeps the one inside "a b", the second has no link and is
    // dropped, and the third shows that the link may come before the title.
    QTest::newRow("markers, trimmed") << trimmed
                                      << Pages{{h + QStringLiteral("l"), "<li>t=  a b ;l= x ;<li>t=c;<li> l=y; t=d;"}}
                                      << h + QStringLiteral("l") << QStringLiteral("a b$x\r\nd$y\r\n")
                                      << QStringList{h + QStringLiteral("l")} << int(collect::Outcome::Done);
}

void TestSiteRules::runs()
{
    QFETCH(RuleValues, rule);
    QFETCH(PageMap, pages);
    QFETCH(QString, address);
    QFETCH(QString, lines);
    QFETCH(QStringList, fetches);
    QFETCH(int, outcome);

    const Parsed parsed = parseRule(QStringLiteral("t"), rule);
    // This ends the row with the parser's own message before the rule is dereferenced below.
    QVERIFY2(parsed.rule, parsed.error ? qPrintable(parsed.error->text()) : "");
    QStringList fetched;
    // The address is noted before the lookup, so failed fetches count in the comparison too. A
    // page fetched twice or out of order fails the row even when the output is right.
    webreq::FunctionFetcher fetcher([&](const QString &a) {
        fetched << a;
        const auto it = pages.constFind(a);
        if (it == pages.constEnd())
            return webreq::Reply::failed(webreq::Failure::Status, a + QStringLiteral(": 404"), 404);
        return webreq::Reply::success(*it);
    });
    QStringList explained;
    RunOptions options;
    options.explain = [&](const QString &line) { explained << line; };
    const RunResult r = run(*parsed.rule, fetcher, address, options);
    QCOMPARE(r.lines, lines);
    QCOMPARE(fetched, fetches);
    QCOMPARE(int(r.outcome), outcome);
    // Only the presence of explanations is checked, not their wording.
    QVERIFY(!explained.isEmpty());
}

QTEST_GUILESS_MAIN(TestSiteRules)
#include "tst_siterules.moc"
