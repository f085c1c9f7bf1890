// The XML document layer the feed collectors read.
#include "clipharvest/xmldoc.h"
#include "webreq/engine.h"

#include "loopbackserver.h"
#include "timing.h"

#include <QElapsedTimer>
#include <QStringEncoder>
#include <QTemporaryFile>
#include <QTest>

#include <sys/resource.h>

using namespace clipharvest;

using xmldom::XmlDocument;

namespace {

// Collects text() of the nodes in list order, so one comparison with a QStringList checks the
// content, the order and the number of the nodes together.
QStringList texts(const xmldom::NodeList &nodes)
{
    QStringList out;
    for (const auto &n : nodes)
        out << n.text();
    return out;
}

// The text in the named encoding without a byte-order mark, since the encoder's default flags
// write none. Such a body has to be recognised from its XML declaration or from the pattern of its
// first bytes.
QByteArray encoded(const char *codec, const QString &text)
{
    QStringEncoder enc(codec);
    return enc.encode(text);
}

// The text with a byte-order mark, as a feed in UTF-16 or UTF-32 comes.
QByteArray withBom(const char *codec, const QString &text)
{
    QStringEncoder enc(codec, QStringEncoder::Flag::WriteBom);
    return enc.encode(text);
}

}  // namespace

// Qt Test runs a slot whose name ends in _data first, then the slot of the same name once for each
// row it made. The engine is used by the two feed tests at the end; the other tests parse bytes
// held in memory and need no network.
class TestXmlDoc : public QObject {
    Q_OBJECT
    webreq::Engine net = webreq::Engine::tabbed(webreq::NetworkSettings{1, 0, 0});
private slots:
    void childNodeCount_data();
    void childNodeCount();
    void elementsInDocumentOrder();
    void nodeText_data();
    void nodeText();
    void prefixedPathSelection();
    void attributesByIndex();
    void readyState();
    void parseError_data();
    void parseError();
    void notWellFormed_data();
    void notWellFormed();
    void internalEntitiesExpanded();
    void expansionBounded_data();
    void expansionBounded();
    void largeEntityRefusedBeforeExpanding_data();
    void largeEntityRefusedBeforeExpanding();
    void externalEntityNotLoaded();
    void declaredEncoding_data();
    void declaredEncoding();
    void feedRequestRefused();
    void feedParsedWhateverContentType();
};

void TestXmlDoc::childNodeCount_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("count");
    QTest::newRow("compact") << QByteArray("<c><a/><b/><i/></c>") << 3;
    // The line breaks and indentation between the elements are not child nodes.
    QTest::newRow("indented") << QByteArray("<c>\n  <a/>\r\n  <b/>\n\t<i/>\n</c>") << 3;
    // Text with something besides white space is a node: " x " and <a/> make 2. The white space
    // around an element counts only as part of such text.
    QTest::newRow("text beside elements") << QByteArray("<c> x <a/></c>") << 2;
    // The comment, the processing instruction, the CDATA section and <a/> make 4. The line breaks
    // between them add nothing.
    QTest::newRow("comment, pi and cdata count")
        << QByteArray("<c>\n <!-- note -->\n <?pi x?>\n <![CDATA[ d ]]>\n <a/>\n</c>") << 4;
    QTest::newRow("empty") << QByteArray("<c>\n\n</c>") << 0;
}

void TestXmlDoc::childNodeCount()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, count);
    XmlDocument doc;
    QVERIFY(doc.loadXml(xml));
    QCOMPARE(doc.errorCode(), 0);
    QCOMPARE(int(doc.documentElement().childNodes().size()), count);
}

void TestXmlDoc::elementsInDocumentOrder()
{
    // Titles sit at different depths: B inside an image, D inside an x within an item. The search
    // therefore has to walk the whole tree depth first to give A to E in the order they are
    // written, and not level by level.
    XmlDocument doc;
    QVERIFY(doc.loadXml("<rss><channel><title>A</title><image><title>B</title></image>"
                        "<item><title>C</title><x><title>D</title></x></item>"
                        "<item><title>E</title></item></channel></rss>"));
    QCOMPARE(texts(doc.getElementsByTagName(QStringLiteral("title"))), (QStringList{"A", "B", "C", "D", "E"}));
    QCOMPARE(doc.getElementsByTagName(QStringLiteral("item")).size(), size_t(2));
    QCOMPARE(doc.getElementsByTagName(QStringLiteral("none")).size(), size_t(0));
    // The star matches elements of any name, the root included: rss, channel, image, x, two items
    // and five titles make 11.
    QCOMPARE(doc.getElementsByTagName(QStringLiteral("*")).size(), size_t(11));
}

void TestXmlDoc::nodeText_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QByteArray("<t>第1集</t>") << QStringLiteral("第1集");
    // Trimming takes white space off the two ends of the joined text; the space inside "a b"
    // stays.
    QTest::newRow("ends trimmed") << QByteArray("<t>\n  a b  \n</t>") << QStringLiteral("a b");
    // The text is gathered depth first from the nested elements, with nothing put between the
    // pieces: a, then b and c from inside <b>, then d.
    QTest::newRow("descendants joined") << QByteArray("<t>a<b>b<c>c</c></b>d</t>") << QStringLiteral("abcd");
    QTest::newRow("cdata") << QByteArray("<t><![CDATA[x<y]]></t>") << QStringLiteral("x<y");
    QTest::newRow("escapes") << QByteArray("<t>&lt;&amp;&#x4E2D;&quot;</t>") << QStringLiteral("<&中\"");
    QTest::newRow("comment not text") << QByteArray("<t>a<!--b-->c</t>") << QStringLiteral("ac");
}

void TestXmlDoc::nodeText()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, text);
    XmlDocument doc;
    QVERIFY(doc.loadXml(xml));
    QCOMPARE(doc.documentElement().text(), text);
}

void TestXmlDoc::prefixedPathSelection()
{
    // Four of the info elements must be left out or kept by path and prefix alone: "top" hangs
    // directly under channel, "outside" is in an item that is not in the channel, and "plain" has
    // no prefix. The path names the prefix as written in the feed; no namespace address is passed
    // to selectNodes.
    XmlDocument doc;
    QVERIFY(doc.loadXml("<rss xmlns:tudou=\"http://example.invalid/ns\"><channel>"
                        "<tudou:info code=\"top\"/>"
                        "<item><title>a</title><tudou:info code=\"A1\" n=\"1\"/></item>"
                        "<item><title>b</title><info code=\"plain\"/><tudou:info code=\"B2\"/></item>"
                        "<item><enclosure type=\"t\" url=\"u3\"/></item>"
                        "</channel><item><tudou:info code=\"outside\"/></item></rss>"));
    QStringList codes;
    // The code attribute is written first in the elements that match, so index 0 finds it although
    // A1 has a second attribute. An element without attributes would make at(0) throw.
    for (const auto &n : doc.selectNodes(QStringLiteral("//channel/item/tudou:info")))
        codes << n.attributes().at(0).value;
    QCOMPARE(codes, (QStringList{"A1", "B2"}));
    QCOMPARE(doc.selectNodes(QStringLiteral("//channel/item/enclosure")).size(), size_t(1));
    // A malformed path gives an empty list, the same as a path that matches nothing, so callers
    // need no separate error handling for it.
    QCOMPARE(doc.selectNodes(QStringLiteral("//channel/item/[")).size(), size_t(0));  // not a path
}

void TestXmlDoc::attributesByIndex()
{
    // Attributes keep the order in which the feed writes them. Code that reads an enclosure by
    // index relies on this: here 0 is type, 1 is url and 2 is length.
    XmlDocument doc;
    QVERIFY(doc.loadXml("<e type=\"video/x-flv\" url=\"http://p/sid/XAB/v.swf\" length=\"0\"/>"));
    const auto attrs = doc.documentElement().attributes();
    QCOMPARE(attrs.size(), size_t(3));
    QCOMPARE(attrs[0].name, QStringLiteral("type"));
    QCOMPARE(attrs[1].value, QStringLiteral("http://p/sid/XAB/v.swf"));
    QCOMPARE(attrs[2].value, QStringLiteral("0"));
}

void TestXmlDoc::readyState()
{
    XmlDocument doc;
    // The state goes from 0 before loading to 4 afterwards, also for the unclosed "<a>". So 4
    // means that loading has ended, not that it succeeded; errorCode() tells the two apart.
    QCOMPARE(doc.readyState(), 0);
    doc.loadXml("<a/>");
    QCOMPARE(doc.readyState(), 4);
    XmlDocument broken;
    broken.loadXml("<a>");
    QCOMPARE(broken.readyState(), 4);
}

void TestXmlDoc::parseError_data()
{
    QTest::addColumn<QByteArray>("xml");
    // A row with a default QString accepts any beginning, because every string starts with an
    // empty one. Those rows check that the document fails with some reason, without fixing the
    // place.
    QTest::addColumn<QString>("where");  // start of the reason: the place of the fault
    QTest::newRow("mismatched end tag") << QByteArray("<rss>\n<channel></rss>") << QStringLiteral("第2行");
    QTest::newRow("unclosed") << QByteArray("<rss><channel>") << QStringLiteral("第1行");
    QTest::newRow("empty body") << QByteArray() << QString();
    QTest::newRow("html page") << QByteArray("<html><body><p>Not found<br></body></html>") << QStringLiteral("第1行");
    QTest::newRow("two top elements") << QByteArray("<a/><b/>") << QString();
    QTest::newRow("text at top level") << QByteArray("oops <a/>") << QString();
    QTest::newRow("bad attribute") << QByteArray("<a b=c/>") << QStringLiteral("第1行");
    // The place is counted in characters whatever the encoding the parser read: the
    // character at which the reader stopped (the ">" of a mismatched end tag).
    const QString faultOnLine3 = QStringLiteral("<a>\n<x>第二行</x>\n<b></a>");
    QTest::newRow("place in UTF-8") << faultOnLine3.toUtf8() << QStringLiteral("第3行第7列：");
    QTest::newRow("place in UTF-8 with mark") << withBom("UTF-8", faultOnLine3) << QStringLiteral("第3行第7列：");
    QTest::newRow("place in UTF-16LE") << withBom("UTF-16LE", faultOnLine3) << QStringLiteral("第3行第7列：");
    QTest::newRow("place in UTF-16BE") << withBom("UTF-16BE", faultOnLine3) << QStringLiteral("第3行第7列：");
    QTest::newRow("place in UTF-32LE") << withBom("UTF-32LE", faultOnLine3) << QStringLiteral("第3行第7列：");
    // No mark here, so the encoding has to be found from the bytes. The second line "<a><b></a>"
    // has 10 characters and the fault is at the last of them.
    QTest::newRow("place in UTF-16LE without mark")
        << encoded("UTF-16LE", QStringLiteral("<?xml version=\"1.0\"?>\n<a><b></a>"))
        << QStringLiteral("第2行第10列：");
    QTest::newRow("place on line 1 after a mark")
        << withBom("UTF-16LE", QStringLiteral("<a b=c/>")) << QStringLiteral("第1行第6列：");
    QTest::newRow("place on line 1 after a UTF-8 mark")
        << withBom("UTF-8", QStringLiteral("<a b=c/>")) << QStringLiteral("第1行第6列：");
    QTest::newRow("place on line 1") << QByteArray("<a b=c/>") << QStringLiteral("第1行第6列：");
    QTest::newRow("place in Latin-1") << QByteArray(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>\xe9\xe9\xe9<b></a>")
                                      << QStringLiteral("第2行第13列：");
}

void TestXmlDoc::parseError()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, where);
    XmlDocument doc;
    // A failed load leaves a nonzero code, a reason for the user and no elements, so a collector
    // that went on regardless would find nothing instead of half a feed.
    QVERIFY(!doc.loadXml(xml));
    QVERIFY(doc.errorCode() != 0);
    QVERIFY(!doc.reason().isEmpty());
    QVERIFY2(doc.reason().startsWith(where), qPrintable(doc.reason()));
    QVERIFY(doc.getElementsByTagName(QStringLiteral("*")).empty());
    // The message is the fixed text with the code directly after it, then a line break, then the
    // reason. The exact comparison fixes this layout for what the user sees.
    QCOMPARE(xmldom::readFailureMessage(doc),
             QStringLiteral("错误：读取数据失败") + QString::number(doc.errorCode()) + u'\n' + doc.reason());
}

void TestXmlDoc::notWellFormed_data()
{
    QTest::addColumn<QByteArray>("xml");
    // The reason begins with the place, so these rows compare its end. The wording is compared
    // exactly, which means that a parser with other messages fails here even if it refuses the
    // same documents.
    QTest::addColumn<QString>("reason");  // the end of the reason, after the place
    QTest::newRow("bare & in text") << QByteArray("<t>A & B</t>")
                                    << QStringLiteral("Expected '#' or '[a-zA-Z]', but got ' '.");
    QTest::newRow("bare < in text") << QByteArray("<t>A < B</t>") << QStringLiteral("Unexpected ' '.");
    // &nbsp; is an HTML entity. XML predefines only lt, gt, amp, apos and quot, so without a
    // declaration it is an error and not a space.
    QTest::newRow("undeclared entity") << QByteArray("<t>A&nbsp;B</t>")
                                       << QStringLiteral("Entity 'nbsp' not declared.");
    QTest::newRow("duplicate attribute") << QByteArray("<t a=\"1\" a=\"2\"/>")
                                         << QStringLiteral("Attribute 'a' redefined.");
    QTest::newRow("mismatched tags") << QByteArray("<a><b></a></b>")
                                     << QStringLiteral("Opening and ending tag mismatch.");
    QTest::newRow("unclosed tag") << QByteArray("<rss><channel>") << QStringLiteral("Premature end of document.");
    QTest::newRow("second root") << QByteArray("<a/><b/>") << QStringLiteral("Extra content at end of document.");
    QTest::newRow("text after the root") << QByteArray("<a/>oops")
                                         << QStringLiteral("Extra content at end of document.");
    // Too short for the reader to tell its encoding, but all there is: wrong, not cut off.
    QTest::newRow("one letter") << QByteArray("x") << QStringLiteral("Start tag expected.");
    QTest::newRow("three letters") << QByteArray("abc") << QStringLiteral("Start tag expected.");
    // The first sequence announces three bytes but has two before the space, and in the second
    // 0x28 is no continuation byte. Bad bytes fail the load; they are not replaced by a substitute
    // character.
    QTest::newRow("invalid UTF-8") << QByteArray("<p>\xE4\xB8 \xC3\x28</p>")
                                   << QStringLiteral("Encountered incorrectly encoded content.");
    // The bytes are judged by the declared encoding: in GBK 0x81 opens a two-byte character, and
    // 0x20 cannot be its second byte.
    QTest::newRow("invalid in the declared GBK")
        << QByteArray("<?xml version=\"1.0\" encoding=\"GBK\"?><t>\x81\x20\xFF\xFF</t>")
        << QStringLiteral("Encountered incorrectly encoded content.");
}

// Each of these is a read failure, however much of it a lenient parser would take.
void TestXmlDoc::notWellFormed()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, reason);
    XmlDocument doc;
    QVERIFY(!doc.loadXml(xml));
    QVERIFY(doc.errorCode() != 0);
    QVERIFY2(doc.reason().endsWith(reason), qPrintable(doc.reason()));
    QVERIFY(doc.getElementsByTagName(QStringLiteral("*")).empty());
    QVERIFY(xmldom::readFailureMessage(doc).startsWith(QStringLiteral("错误：读取数据失败")
                                                       + QString::number(doc.errorCode())));
}

void TestXmlDoc::internalEntitiesExpanded()
{
    XmlDocument doc;
    // The entity "both" is built from two references to "ep", so its value has to be expanded
    // again where it is used. It is used once in an attribute and once in text, since both places
    // must give the same result.
    QVERIFY2(doc.loadXml("<?xml version=\"1.0\"?>\n<!DOCTYPE rss [\n<!ENTITY ep \"第五集\">\n"
                         "<!ENTITY both \"&ep;与&ep;\">\n]>\n"
                         "<rss><channel><title>&ep;</title><item a=\"&both;\" b=\"&amp;&lt;\">x&both;&#x4E2D;</item>"
                         "</channel></rss>"),
             qPrintable(doc.reason()));
    QCOMPARE(texts(doc.getElementsByTagName(QStringLiteral("title"))), QStringList{QStringLiteral("第五集")});
    const auto item = doc.getElementsByTagName(QStringLiteral("item"));
    QCOMPARE(item.size(), size_t(1));
    QCOMPARE(item.front().text(), QStringLiteral("x第五集与第五集中"));
    QCOMPARE(item.front().attributes().at(0).value, QStringLiteral("第五集与第五集"));
    // The predefined escapes end up as plain characters. They must be escaped again in whatever
    // text is handed to a second parser, or the "<" would start a tag there.
    QCOMPARE(item.front().attributes().at(1).value, QStringLiteral("&<"));
    // The copy pugixml reads keeps the reader's text as it is: no second line-end or
    // white-space conversion.
    QVERIFY(doc.loadXml("<t a=\"x&#9;y&#10;z\">a&#13;b</t>"));
    // Written as character references, a tab and a line feed in an attribute and a carriage return
    // in text survive XML normalisation. If they were passed on as raw characters and normalised
    // again, the attribute would read "x y z" and the text "a\nb". The second load also replaces
    // the content of the first.
    QCOMPARE(doc.documentElement().attributes().at(0).value, QStringLiteral("x\ty\nz"));
    QCOMPARE(doc.documentElement().text(), QStringLiteral("a\rb"));
}

namespace {

// A document whose entity e<depth> refers to e<depth-1> ... down to e1, "x".
QByteArray nested(int depth)
{
    // For depth 3 this declares e1 as "x", e2 as "&e1;" and e3 as "&e2;", and the body holds
    // "&e3;". The expanded text is a single "x" at any depth, so a refusal can come from the depth
    // of nesting and not from the size.
    QByteArray xml = "<!DOCTYPE r [<!ENTITY e1 \"x\">";
    for (int i = 2; i <= depth; ++i)
        xml += "<!ENTITY e" + QByteArray::number(i) + " \"&e" + QByteArray::number(i - 1) + ";\">";
    return xml + "]><r>&e" + QByteArray::number(depth) + ";</r>";
}

// References of a 1024-character entity, with padding that makes the body that long.
QByteArray expanding(int references, int padding)
{
    // XML forbids "--" inside a comment, so each pair of dashes becomes a dash and a space, which
    // keeps the length. The padding must be even (or 0): an odd one would end in a dash just
    // before "-->" and make the document not well formed.
    QByteArray xml = "<!DOCTYPE r [<!ENTITY k \"" + QByteArray(1024, 'k') + "\">]><r><!--"
        + QByteArray(padding, '-').replace("--", "- ") + "-->";
    for (int i = 0; i < references; ++i)
        xml += "&k;";
    return xml + "</r>";
}

// A 560 KB feed: one entity of 500,000 characters and 20,000 references to it, which
// would expand to ten thousand million characters. At puts the references in the
// title's text or in an attribute of it.
QByteArray oneLargeEntity(const QByteArray &declaration, bool inAttribute)
{
    // The entity takes 500,000 bytes and the references 20,000 times 3, or 60,000. Everything but
    // the declaration's encoding name is the same ASCII text, so the bytes are also correct for
    // the GBK and Latin-1 labels.
    QByteArray xml
        = declaration + "<!DOCTYPE rss [\n<!ENTITY b \"" + QByteArray(500000, 'x') + "\">\n]>\n<rss><channel>";
    QByteArray references;
    references.reserve(20000 * 3);
    for (int i = 0; i < 20000; ++i)
        references += "&b;";
    xml += inAttribute ? "<title a=\"" + references + "\"/>" : "<title>" + references + "</title>";
    return xml + "</channel></rss>";
}

// The most memory the process has held so far, in bytes.
qint64 peakMemory()
{
    // Linux gives ru_maxrss in kilobytes, hence the factor 1024. It is a high-water mark that does
    // not fall when memory is freed, so a difference of two readings shows a new peak even if the
    // memory is already released. A failed call gives -1, which the caller checks.
    struct rusage usage = {};
    if (::getrusage(RUSAGE_SELF, &usage) != 0)
        return -1;
    return qint64(usage.ru_maxrss) * 1024;
}

}  // namespace

void TestXmlDoc::expansionBounded_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("read");
    QTest::newRow("8 deep") << nested(8) << true;
    // Eight levels are accepted and nine refused, although both expand to one character.
    QTest::newRow("9 deep") << nested(9) << false;
    // 1 MiB of text once expanded is the bound of a small document...
    QTest::newRow("1 MiB expanded") << expanding(1024, 0) << true;
    // 1024 references of 1024 characters are exactly 1,048,576, which is still accepted; one more
    // reference goes over. The limit itself is therefore allowed.
    QTest::newRow("1 MiB and 1 KiB expanded") << expanding(1025, 0) << false;
    // ...and ten times the body that of a larger one.
    QTest::newRow("9 times a 200 KB body") << expanding(1800, 200000) << true;
    // With the references and the entity the body is about 207,700 bytes, so ten times that is
    // about 2,077,000. The 2200 references expand to 2,252,800 and are refused, while the 1800 of
    // the row before give 1,843,200 and pass. Both are beyond 1 MiB, so here the factor decides.
    QTest::newRow("11 times a 200 KB body") << expanding(2200, 200000) << false;
    // Each level holds ten references to the one below, and lol1 refers to plain lol. lol9 thus
    // stands for 10^9 times "lol", three thousand million characters from a body of under 1 KB. It
    // is also ten levels deep, so it breaks both limits.
    QByteArray bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        bomb += " <!ENTITY lol" + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j)
            bomb += "&lol" + (i == 1 ? QByteArray() : QByteArray::number(i - 1)) + ";";
        bomb += "\">\n";
    }
    QTest::newRow("entity bomb") << bomb + "]>\n<lolz>&lol9;</lolz>" << false;
    QTest::newRow("bomb in an attribute") << bomb + "]>\n<lolz a=\"&lol9;\"/>" << false;
    // References where the reader expands none are not counted: comments, CDATA
    // sections, processing instructions and the DTD itself.
    QByteArray unexpanded
        = "<!DOCTYPE r [<!ENTITY k \"" + QByteArray(1024, 'k') + "\"><!-- &k;&k; --><!ENTITY j \"&k;\">]><r>&j;<!--";
    // If these were counted, one block of 2000 would already add about 2 million characters and
    // break the 1 MiB bound. The body is far too small for the factor of ten to raise it. What
    // really expands is &j;, which gives one copy of k.
    const QByteArray many = QByteArray("&k;").repeated(2000);
    unexpanded += many + "--><![CDATA[" + many + "]]><?pi " + many + "?></r>";
    QTest::newRow("references in comments, CDATA and PIs") << unexpanded << true;
    QTest::newRow("one large entity in text") << oneLargeEntity("", false) << false;
}

// A feed whose references would expand far past the bound is refused from its
// declarations and references, before any of it is expanded: quickly, and without
// holding much more memory than the feed itself, whatever its encoding.
void TestXmlDoc::largeEntityRefusedBeforeExpanding_data()
{
    QTest::addColumn<QByteArray>("xml");
    const QByteArray utf8 = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    QTest::newRow("in a title") << oneLargeEntity(utf8, false);
    QTest::newRow("in an attribute") << oneLargeEntity(utf8, true);
    QTest::newRow("declared GBK") << oneLargeEntity("<?xml version=\"1.0\" encoding=\"GBK\"?>\n", false);
    QTest::newRow("declared Latin-1") << oneLargeEntity("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n", false);
    // UTF-16 doubles the body to about 1.1 MB, and ten times that is still far below the
    // expansion. The counting must work on decoded characters, because searching the raw bytes for
    // "&b;" would find nothing here.
    QTest::newRow("UTF-16 with a mark") << withBom("UTF-16LE", QString::fromLatin1(oneLargeEntity("", false)));
    QTest::newRow("UTF-16 without a mark") << encoded("UTF-16BE", QString::fromLatin1(oneLargeEntity("", false)));
}

void TestXmlDoc::largeEntityRefusedBeforeExpanding()
{
    QFETCH(QByteArray, xml);
    // The body has been fetched already, so its memory is part of the starting figure and the
    // growth measured below comes from the load.
    const qint64 before = peakMemory();
    QVERIFY(before > 0);
    QElapsedTimer clock;
    clock.start();
    XmlDocument doc;
    QVERIFY(!doc.loadXml(xml));
    const qint64 took = clock.elapsed();
    // The code and the message tie the refusal to the expansion limit. Without them, a document
    // refused for some other fault would pass the test just as quickly.
    QCOMPARE(doc.errorCode(), 100);
    QVERIFY2(doc.reason().contains(QStringLiteral("Entities expand to more than")), qPrintable(doc.reason()));
    // Expanding it would take many seconds and gigabytes; counting takes a fraction of
    // a second (the margin is for a loaded machine).
    QVERIFY2(took < testsupport::scaledMs(5000), qPrintable(QStringLiteral("took %1 ms").arg(took)));
    const qint64 grew = peakMemory() - before;
    QVERIFY2(grew < 64 * 1024 * 1024, qPrintable(QStringLiteral("memory grew by %1 bytes").arg(grew)));
}

// The rows that are read must also give text, so a parser that silently dropped the references
// would not pass. The refused ones leave a null document element.
void TestXmlDoc::expansionBounded()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, read);
    XmlDocument doc;
    QCOMPARE(doc.loadXml(xml), read);
    if (read) {
        QCOMPARE(doc.errorCode(), 0);
        QVERIFY(!doc.documentElement().text().isEmpty());
    } else {
        QVERIFY(doc.errorCode() != 0);
        QVERIFY(!doc.reason().isEmpty());
        QVERIFY(doc.documentElement().isNull());
    }
}

void TestXmlDoc::externalEntityNotLoaded()
{
    // The file exists and is readable, so a parser that did follow the address would put its
    // content between a and b. It is flushed because the parser would open it by name and see only
    // what has reached the file.
    QTemporaryFile secret;
    QVERIFY(secret.open());
    secret.write("SECRET-CONTENT");
    secret.flush();
    const QByteArray url = "file://" + secret.fileName().toUtf8();
    // Neither an external entity nor an external DTD subset (which would declare one)
    // is loaded: the references give nothing, and the rest reads.
    const QByteArray entity
        = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY x SYSTEM \"" + url + "\">]>\n<r>a&x;b</r>";
    const QByteArray dtd = "<?xml version=\"1.0\"?>\n<!DOCTYPE r SYSTEM \"" + url + "\">\n<r>a&x;b</r>";
    // In the second document x is declared nowhere that is read. Since the DOCTYPE names an
    // external subset that might declare it, the reference is dropped and not reported, unlike the
    // undeclared &nbsp; in a document without one.
    for (const QByteArray &xml : {entity, dtd}) {
        XmlDocument doc;
        QVERIFY2(doc.loadXml(xml), qPrintable(doc.reason()));
        QCOMPARE(doc.documentElement().text(), QStringLiteral("ab"));
    }
}

void TestXmlDoc::declaredEncoding_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("text");
    const QString chinese = QStringLiteral("喆（第１集）专辑");  // 喆 lies outside the narrow GB2312 table
    // The body is passed in as bytes already in the declared encoding, while the markup around it
    // is ASCII. This fits encodings that keep ASCII as single bytes, but not UTF-16, whose row is
    // put together separately.
    auto doc = [](const char *declared, const QByteArray &body) {
        return QByteArray("<?xml version=\"1.0\" encoding=\"") + declared + "\"?>\n<t>" + body + "</t>";
    };
    QTest::newRow("GBK") << doc("GBK", encoded("GBK", chinese)) << chinese;
    // Feeds labelled gb2312 often hold characters of the larger GBK set. A decoder that kept
    // strictly to the label would fail on the first character of this text.
    QTest::newRow("gb2312 read as code page 936") << doc("gb2312", encoded("GBK", chinese)) << chinese;
    QTest::newRow("single quotes") << QByteArray("<?xml version='1.0' encoding='GB2312'?><t>") + encoded("GBK", chinese)
            + "</t>" << chinese;
    QTest::newRow("UTF-8") << doc("UTF-8", chinese.toUtf8()) << chinese;
    QTest::newRow("no declaration") << QByteArray("<t>") + chinese.toUtf8() + "</t>" << chinese;
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF<t>") + chinese.toUtf8() + "</t>" << chinese;
    QTest::newRow("ISO-8859-1") << doc("ISO-8859-1", QByteArray("caf\xE9")) << QStringLiteral("café");
    // The size in bytes is that of the 8 characters of the text plus 7 for <t> and </t>, times 2,
    // which is 30. utf16() gives the byte order of the host, so the little-endian mark in front
    // fits a little-endian machine.
    QTest::newRow("UTF-16LE with BOM") << QByteArray("\xFF\xFE")
            + QByteArray(reinterpret_cast<const char *>(QStringLiteral("<t>%1</t>").arg(chinese).utf16()),
                         (chinese.size() + 7) * 2)
                                       << chinese;
}

void TestXmlDoc::declaredEncoding()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, text);
    XmlDocument doc;
    QVERIFY2(doc.loadXml(xml), qPrintable(doc.reason()));
    QCOMPARE(doc.documentElement().text(), text);
}

void TestXmlDoc::feedRequestRefused()
{
    // A request that gets no answer is reported through the document itself: the state is 4 as
    // after any load, the code is RequestFailed, shown as -1 in the message, and the reason names
    // the address so the user can see which feed failed.
    const QString url = QStringLiteral("http://127.0.0.1:%1/feed").arg(testsupport::unusedPort());
    const XmlDocument doc = xmldom::loadFeed(net, url);
    QCOMPARE(doc.readyState(), 4);
    QCOMPARE(doc.errorCode(), XmlDocument::RequestFailed);
    QVERIFY2(doc.reason().contains(url), qPrintable(doc.reason()));
    QVERIFY(xmldom::readFailureMessage(doc).startsWith(QStringLiteral("错误：读取数据失败-1\n")));
}

void TestXmlDoc::feedParsedWhateverContentType()
{
    // Neither the content type nor the status decides whether a body is parsed. The feed labelled
    // text/html reads normally, and the body sent with status 404 is parsed like any other, so its
    // title comes out as if it were a feed's.
    testsupport::LoopbackServer server;
    server.serveBytes("/feed", "<rss><channel><title>x</title></channel></rss>", "text/html");
    server.serveStatus("/gone", 404, "<rss><channel><title>error page</title></channel></rss>");
    const XmlDocument doc = xmldom::loadFeed(net, server.url(QStringLiteral("feed")));
    QCOMPARE(doc.errorCode(), 0);
    QCOMPARE(texts(doc.getElementsByTagName(QStringLiteral("title"))), QStringList{"x"});
    const XmlDocument gone = xmldom::loadFeed(net, server.url(QStringLiteral("gone")));
    QCOMPARE(texts(gone.getElementsByTagName(QStringLiteral("title"))), QStringList{"error page"});
}

// No widgets are used, so a QCoreApplication is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TestXmlDoc)
#include "tst_xmldoc.moc"
