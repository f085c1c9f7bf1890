// clipharvest's XML document layer: arbitrary bytes loaded as a feed, then the
// accessors the feed collectors use on the result, plus one path taken from the input.
// Layout: a path (up to the first separator), then the body.

#include "fuzzinput.h"
#include "clipharvest/xmldoc.h"

using namespace clipharvest;

namespace {

void readNode(const xmldom::XmlNode &node)
{
    node.nodeName();
    node.text();
    for (const auto &a : node.attributes()) {
        (void)a.name;
        (void)a.value;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzin::Input in(data, size);
    const QByteArray path = in.part();
    const QByteArray body = in.rest();

    xmldom::XmlDocument doc;
    const bool ok = doc.loadXml(body);
    FUZZ_CHECK(doc.readyState() == 4);
    FUZZ_CHECK(ok == (doc.errorCode() == 0));
    if (!ok) {
        FUZZ_CHECK(!doc.reason().isEmpty());
        FUZZ_CHECK(doc.documentElement().isNull());
        xmldom::readFailureMessage(doc);
    }
    readNode(doc.documentElement());

    // As the Tudou and Youku feed steps read a feed.
    const xmldom::NodeList channels = doc.getElementsByTagName(QStringLiteral("channel"));
    if (!channels.empty())
        for (const auto &child : channels.front().childNodes())
            readNode(child);
    for (const auto &title : doc.getElementsByTagName(QStringLiteral("title")))
        title.text();
    for (const auto &info : doc.selectNodes(QStringLiteral("//channel/item/tudou:info")))
        info.attributes();
    for (const auto &enclosure : doc.selectNodes(QStringLiteral("//channel/item/enclosure")))
        enclosure.attributes();

    for (const auto &node : doc.selectNodes(QString::fromUtf8(path)))
        readNode(node);

    // The same document in UTF-16 with a byte-order mark must read the same: the same
    // outcome, the same code and the same text. The reason's place may differ: the
    // reader counts a column by what it has decoded when it stops, and it decodes
    // UTF-16 in other steps than UTF-8. Bodies that name or imply an encoding of their
    // own (a declaration, a mark, NUL bytes) or are no UTF-8 are left out, and so is
    // the empty body: pugixml looks for a mark only in a buffer of 4 bytes or more.
    const QString asText = QString::fromUtf8(body);
    if (!body.isEmpty() && !body.startsWith("<?") && !body.startsWith("\xEF\xBB\xBF") && !body.contains('\0')
        && asText.toUtf8() == body) {
        QByteArray utf16("\xFF\xFE");
        for (const QChar c : asText) {
            utf16.append(char(c.unicode() & 0xFF));
            utf16.append(char(c.unicode() >> 8));
        }
        xmldom::XmlDocument other;
        FUZZ_CHECK(other.loadXml(utf16) == ok);
        FUZZ_CHECK(other.errorCode() == doc.errorCode());
        FUZZ_CHECK(other.documentElement().text() == doc.documentElement().text());
    }
    return 0;
}
