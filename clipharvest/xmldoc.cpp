#include "clipharvest/xmldoc.h"

#include "webreq/fetcher.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

namespace clipharvest::xmldom {

namespace {

// What pugixml builds from the entity-free copy. Whitespace-only text nodes are left
// out on purpose: the document object the feed steps were written against dropped
// them while loading (its preserveWhiteSpace is false by default), and the steps
// count the channel's child nodes ("six nodes that are not items, plus one per item")
// on that basis. With them kept, every line break of an indented feed would count as
// a node. Comments, processing instructions and CDATA sections are nodes there, so
// they are kept here. The copy holds text and attribute values exactly as the reader
// delivered them, already normalized, so pugixml must not convert line ends or
// attribute white space a second time.
constexpr unsigned parseOptions
    = (pugi::parse_default | pugi::parse_comments | pugi::parse_pi) & ~(pugi::parse_eol | pugi::parse_wconv_attribute);

// The bounds on what a document's entities may expand to: how deep references may
// nest, and how much text the whole document may hold once expanded (the larger of a
// fixed size and a multiple of the body). Past either the document is a read failure.
constexpr int kMostEntityDepth = 8;
constexpr qint64 kMostExpandedChars = 1024 * 1024;
constexpr qint64 kMostExpansionFactor = 10;

// Error codes beside QXmlStreamReader::Error's own (NotWellFormedError and
// PrematureEndOfDocumentError): a bound passed, and a copy pugixml refused.
constexpr int codeTooMuchExpansion = 100;
constexpr int codeCopyRefused = 101;

QString fromUtf8(const pugi::char_t *s)
{
    return QString::fromUtf8(s);
}

bool isXmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

QString trimXmlSpace(const QString &s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isXmlSpace(s.at(b)))
        ++b;
    while (e > b && isXmlSpace(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

// Visits every node below root in document order (root itself not included).
void walk(pugi::xml_node root, const std::function<void(pugi::xml_node)> &visit)
{
    pugi::xml_node cur = root.first_child();
    while (cur) {
        visit(cur);
        if (cur.first_child()) {
            cur = cur.first_child();
            continue;
        }
        while (cur && cur != root && !cur.next_sibling())
            cur = cur.parent();
        if (!cur || cur == root)
            break;
        cur = cur.next_sibling();
    }
}

QString describe(pugi::xml_parse_status status)
{
    switch (status) {
    case pugi::status_out_of_memory:
        return QStringLiteral("内存不足，无法读取文档");
    case pugi::status_unrecognized_tag:
        return QStringLiteral("无法识别的标记");
    case pugi::status_bad_pi:
        return QStringLiteral("处理指令或 XML 声明格式错误");
    case pugi::status_bad_comment:
        return QStringLiteral("注释格式错误");
    case pugi::status_bad_cdata:
        return QStringLiteral("CDATA 段格式错误");
    case pugi::status_bad_doctype:
        return QStringLiteral("文档类型声明格式错误");
    case pugi::status_bad_pcdata:
        return QStringLiteral("文本内容格式错误");
    case pugi::status_bad_start_element:
        return QStringLiteral("起始标记格式错误");
    case pugi::status_bad_attribute:
        return QStringLiteral("属性格式错误");
    case pugi::status_bad_end_element:
        return QStringLiteral("结束标记格式错误");
    case pugi::status_end_element_mismatch:
        return QStringLiteral("起始标记与结束标记不匹配");
    case pugi::status_no_document_element:
        return QStringLiteral("文档缺少顶层元素");
    default:
        return QStringLiteral("文档无法读取");
    }
}

// "第L行第C列：" for the reader's place when it stopped. Lines and columns count
// characters, whatever the encoding the document came in.
QString position(const QXmlStreamReader &reader)
{
    return QStringLiteral("第%1行第%2列：").arg(reader.lineNumber()).arg(std::max<qint64>(reader.columnNumber(), 1));
}

const QStringList &cp936Names()
{
    static const QStringList names
        = {QStringLiteral("gb2312"),     QStringLiteral("gbk"),         QStringLiteral("cp936"),
           QStringLiteral("x-gbk"),      QStringLiteral("windows-936"), QStringLiteral("ms936"),
           QStringLiteral("gb_2312-80"), QStringLiteral("csgb2312")};
    return names;
}

// A body whose XML declaration names the code page 936 family, decoded as Windows
// reads those names (the reader's own table for "GB2312" is the narrow one). nullopt
// for every other body: the reader decodes those itself, by their byte-order mark or
// declaration. A byte sequence that is no code page 936 text is reported in *bad.
std::optional<QString> decodeCp936Declared(const QByteArray &body, bool *bad)
{
    *bad = false;
    if (!body.startsWith("<?xml"))
        return std::nullopt;
    const qsizetype end = body.indexOf("?>");
    if (end < 0)
        return std::nullopt;
    static const QRegularExpression encodingAttr(QStringLiteral("\\sencoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    const QRegularExpressionMatch m = encodingAttr.match(QString::fromLatin1(body.left(end)));
    if (!m.hasMatch() || !cp936Names().contains(m.captured(1).toLower()))
        return std::nullopt;
    QStringDecoder decoder("CP936");
    QString text = decoder.decode(body);
    *bad = decoder.hasError();
    return text;
}

// The internal entities of a DTD: how deep their references nest, and how many
// characters each one expands to. Both are worked out from the declarations alone,
// before the reader expands anything.
class EntityTable {
public:
    explicit EntityTable(const QXmlStreamEntityDeclarations &declarations, qint64 most) : m_most(most)
    {
        for (const QXmlStreamEntityDeclaration &d : declarations)
            m_values.insert(d.name().toString(), d.value().toString());
    }

    // The deepest chain of references among the declared entities, counting the
    // entity itself as 1. A cycle counts as too deep (the reader reports it in its own
    // words when the entity is used).
    int depth()
    {
        int deepest = 0;
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
            deepest = std::max(deepest, depthOf(it.key(), 1));
        return deepest;
    }

    // The characters that one reference "&name;" stands for once expanded, nested
    // references included; past the bound the count stops at the bound plus one. Only
    // for a table whose depth() is within kMostEntityDepth.
    qint64 referenceSize(QStringView name)
    {
        if (name.startsWith(u'#'))
            return 1;
        static const QStringList predefined = {QStringLiteral("amp"), QStringLiteral("lt"), QStringLiteral("gt"),
                                               QStringLiteral("quot"), QStringLiteral("apos")};
        const QString key = name.toString();
        if (predefined.contains(key))
            return 1;
        if (const auto it = m_size.constFind(key); it != m_size.cend())
            return *it;
        const auto value = m_values.constFind(key);
        if (value == m_values.cend())
            return name.size() + 2;  // left as it stands (the reader refuses an undeclared one)
        qint64 size = 0;
        const QString &text = *value;
        qsizetype from = 0;
        for (const Reference &r : references(text)) {
            size = capped(size + (r.at - from) + referenceSize(QStringView(text).sliced(r.at + 1, r.length - 2)));
            from = r.at + r.length;
        }
        size = capped(size + (text.size() - from));
        m_size.insert(key, size);
        return size;
    }

    // The characters that the references in text (the document after its DTD)
    // expand to, where the reader expands them: in content and attribute values, not
    // in comments, CDATA sections or processing instructions. Stops counting past the
    // bound.
    qint64 expandedBy(QStringView text)
    {
        qint64 total = 0;
        qsizetype i = 0;
        const qsizetype n = text.size();
        auto skipPast = [&](QStringView opening, QStringView closing) {
            if (!text.sliced(i).startsWith(opening))
                return false;
            const qsizetype end = text.indexOf(closing, i + opening.size());
            i = end < 0 ? n : end + closing.size();
            return true;
        };
        while (i < n && total <= m_most) {
            const QChar c = text[i];
            if (c == u'<') {
                if (skipPast(u"<!--", u"-->") || skipPast(u"<![CDATA[", u"]]>") || skipPast(u"<?", u"?>"))
                    continue;
                ++i;
                continue;
            }
            if (c == u'&') {
                const qsizetype end = referenceEnd(text, i);
                if (end > 0) {
                    total = capped(total + referenceSize(text.sliced(i + 1, end - i - 1)));
                    i = end + 1;
                    continue;
                }
            }
            ++i;
        }
        return total;
    }

private:
    struct Reference {
        qsizetype at;
        qsizetype length;  // with "&" and ";"
    };

    // The ";" that closes the reference opened at text[at], or -1 where none does.
    static qsizetype referenceEnd(QStringView text, qsizetype at)
    {
        constexpr qsizetype kLongestName = 1024;
        for (qsizetype j = at + 1; j < text.size() && j - at <= kLongestName; ++j) {
            const QChar c = text[j];
            if (c == u';')
                return j > at + 1 ? j : -1;
            if (c == u'&' || c == u'<' || c.isSpace())
                return -1;
        }
        return -1;
    }

    static QList<Reference> references(QStringView text)
    {
        QList<Reference> out;
        for (qsizetype i = text.indexOf(u'&'); i >= 0; i = text.indexOf(u'&', i + 1)) {
            if (const qsizetype end = referenceEnd(text, i); end > 0) {
                out.append({i, end - i + 1});
                i = end;
            }
        }
        return out;
    }

    qint64 capped(qint64 n) const { return std::min(n, m_most + 1); }

    int depthOf(const QString &name, int level)
    {
        if (level > kMostEntityDepth)
            return level;
        if (const auto it = m_depth.constFind(name); it != m_depth.cend())
            return *it;
        int deepest = 0;
        const QString value = m_values.value(name);
        for (const Reference &r : references(value)) {
            const QString inner = value.mid(r.at + 1, r.length - 2);
            if (m_values.contains(inner))
                deepest = std::max(deepest, depthOf(inner, level + 1));
        }
        m_depth.insert(name, deepest + 1);
        return deepest + 1;
    }

    qint64 m_most;
    QHash<QString, QString> m_values;
    QHash<QString, int> m_depth;
    QHash<QString, qint64> m_size;
};

// The body as text, for counting its references: in the encoding the reader reads it
// in (its byte-order mark, a UTF-16 or UTF-32 start without one, or the declaration),
// and as UTF-8 otherwise.
QString bodyText(const QByteArray &body)
{
    if (const auto found = QStringConverter::encodingForData(body, u'<')) {
        QStringDecoder decoder(*found);
        return decoder.decode(body);
    }
    if (body.startsWith("<?xml")) {
        static const QRegularExpression encodingAttr(
            QStringLiteral("\\sencoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
        const qsizetype end = body.indexOf("?>");
        const QRegularExpressionMatch m
            = encodingAttr.match(QString::fromLatin1(body.left(std::max<qsizetype>(end, 0))));
        if (m.hasMatch()) {
            QStringDecoder decoder(m.captured(1).toLatin1().constData());
            if (decoder.isValid())
                return decoder.decode(body);
        }
    }
    return QString::fromUtf8(body);
}

// Where the document type declaration that begins at text[at] ("<!DOCTYPE") ends:
// just past its ">", with quoted texts and comments of the internal subset skipped.
qsizetype afterDoctype(QStringView text, qsizetype at)
{
    bool inSubset = false;
    for (qsizetype i = at + 9; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype close = text.indexOf(c, i + 1);
            if (close < 0)
                return text.size();
            i = close;
        } else if (inSubset && text.sliced(i).startsWith(u"<!--")) {
            const qsizetype close = text.indexOf(u"-->", i + 4);
            if (close < 0)
                return text.size();
            i = close + 2;
        } else if (c == u'[') {
            inSubset = true;
        } else if (c == u']') {
            inSubset = false;
        } else if (c == u'>' && !inSubset) {
            return i + 1;
        }
    }
    return text.size();
}

struct Copy {
    QByteArray xml;  // the document without DTD or entity references, in UTF-8
    int errorCode = 0;
    QString reason;
};

// Reads the whole body with QXmlStreamReader, which holds it to well-formedness and
// expands the entities of the internal DTD subset, and writes what it read to an
// entity-free copy. External entities and DTDs are never loaded: the reader has no
// resolver, a reference to an external entity gives nothing, and one it cannot
// resolve at all is left out.
Copy entityFreeCopy(const QByteArray &body)
{
    Copy copy;
    QXmlStreamReader reader;
    // Prefixes are names as written ("tudou:info"), and an element's attributes keep
    // their order, xmlns ones included: the steps read attributes by index.
    reader.setNamespaceProcessing(false);
    const qint64 most = std::max(kMostExpandedChars, kMostExpansionFactor * body.size());
    // The reader's own per-entity limit would refuse a long but harmless entity; the
    // bound on the whole document below is the one that holds.
    reader.setEntityExpansionLimit(int(std::min<qint64>(most, std::numeric_limits<int>::max())));
    bool badBytes = false;
    std::optional<QString> decoded = decodeCp936Declared(body, &badBytes);
    // The reader needs four bytes to tell the encoding of a body given as bytes, and
    // takes a shorter one for the start of a document still coming: "x" would be cut
    // off, not wrong. Such a body can name no encoding, so it is UTF-8, read as text.
    if (!decoded && !body.isEmpty() && body.size() < 4) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString text = utf8.decode(body);
        if (!utf8.hasError())
            decoded = std::move(text);
    }
    if (badBytes) {
        copy.errorCode = QXmlStreamReader::NotWellFormedError;
        copy.reason = QStringLiteral("Encountered incorrectly encoded content.");
        return copy;
    }
    if (decoded)
        reader.addData(*decoded);
    else
        reader.addData(body);
    reader.addData(QByteArray());  // all of it is there

    QXmlStreamWriter writer(&copy.xml);
    qint64 content = 0;  // characters of text and attribute values so far
    auto tooMuch = [&](qint64 more) {
        content += more;
        if (content <= most)
            return false;
        reader.raiseError(QStringLiteral("Entities expand to more than %1 characters.").arg(most));
        return true;
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD: {
            // Both bounds are checked here, before the reader expands a single
            // reference: it builds each text node whole, so counting what it hands out
            // would come after the memory is spent.
            EntityTable entities(reader.entityDeclarations(), most);
            if (entities.depth() > kMostEntityDepth) {
                reader.raiseError(QStringLiteral("Entity references nest more than %1 deep.").arg(kMostEntityDepth));
                break;
            }
            const QString text = decoded ? *decoded : bodyText(body);
            const qsizetype doctype = text.indexOf(u"<!DOCTYPE");
            const QStringView rest = QStringView(text).sliced(doctype < 0 ? 0 : afterDoctype(text, doctype));
            if (entities.expandedBy(rest) > most)
                reader.raiseError(QStringLiteral("Entities expand to more than %1 characters.").arg(most));
            break;
        }
        case QXmlStreamReader::StartElement: {
            writer.writeStartElement(reader.qualifiedName().toString());
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute &a : attributes) {
                if (tooMuch(a.value().size()))
                    break;
                writer.writeAttribute(a.qualifiedName().toString(), a.value().toString());
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (tooMuch(reader.text().size()))
                break;
            if (reader.isCDATA())
                writer.writeCDATA(reader.text().toString());
            else
                writer.writeCharacters(reader.text().toString());
            break;
        case QXmlStreamReader::Comment:
            writer.writeComment(reader.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            writer.writeProcessingInstruction(reader.processingInstructionTarget().toString(),
                                              reader.processingInstructionData().toString());
            break;
        default:
            // The declaration, the DTD's own text and unresolved references have no
            // place in the copy.
            break;
        }
    }
    if (reader.hasError()) {
        copy.errorCode = reader.error() == QXmlStreamReader::CustomError ? codeTooMuchExpansion : int(reader.error());
        copy.reason = position(reader) + reader.errorString();
        copy.xml.clear();
    }
    return copy;
}

}  // namespace

QString XmlNode::nodeName() const
{
    return fromUtf8(m_node.name());
}

NodeList XmlNode::childNodes() const
{
    NodeList out;
    for (pugi::xml_node c = m_node.first_child(); c; c = c.next_sibling())
        out.emplace_back(c);
    return out;
}

QString XmlNode::text() const
{
    if (!m_node)
        return QString();
    const auto type = m_node.type();
    if (type == pugi::node_pcdata || type == pugi::node_cdata || type == pugi::node_comment || type == pugi::node_pi)
        return trimXmlSpace(fromUtf8(m_node.value()));
    std::string joined;
    walk(m_node, [&joined](pugi::xml_node n) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            joined += n.value();
    });
    return trimXmlSpace(QString::fromStdString(joined));
}

std::vector<XmlAttribute> XmlNode::attributes() const
{
    std::vector<XmlAttribute> out;
    for (pugi::xml_attribute a = m_node.first_attribute(); a; a = a.next_attribute())
        out.push_back({fromUtf8(a.name()), fromUtf8(a.value())});
    return out;
}

XmlDocument::XmlDocument() : m_doc(std::make_unique<pugi::xml_document>()) {}
XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument &&) noexcept = default;
XmlDocument &XmlDocument::operator=(XmlDocument &&) noexcept = default;

bool XmlDocument::loadXml(const QByteArray &body)
{
    m_doc->reset();
    m_readyState = 4;
    m_errorCode = 0;
    m_reason.clear();

    const Copy copy = entityFreeCopy(body);
    if (copy.errorCode != 0) {
        m_errorCode = copy.errorCode;
        m_reason = copy.reason;
        return false;
    }
    // pugixml keeps the path queries; the copy it reads is well-formed UTF-8 without
    // a DTD, so a refusal here would be a fault of ours, reported like any other.
    const pugi::xml_parse_result r
        = m_doc->load_buffer(copy.xml.constData(), size_t(copy.xml.size()), parseOptions, pugi::encoding_utf8);
    if (!r) {
        m_errorCode = codeCopyRefused;
        m_reason = describe(r.status);
        m_doc->reset();
        return false;
    }
    return true;
}

void XmlDocument::setRequestFailed(const QString &reason)
{
    m_doc->reset();
    m_readyState = 4;
    m_errorCode = RequestFailed;
    m_reason = reason;
}

XmlNode XmlDocument::documentElement() const
{
    return XmlNode(m_doc->document_element());
}

NodeList XmlDocument::getElementsByTagName(const QString &name) const
{
    NodeList out;
    const std::string wanted = name.toStdString();
    const bool all = wanted == "*";
    walk(*m_doc, [&](pugi::xml_node n) {
        if (n.type() == pugi::node_element && (all || wanted == n.name()))
            out.emplace_back(n);
    });
    return out;
}

NodeList XmlDocument::selectNodes(const QString &path) const
{
    NodeList out;
    try {
        const pugi::xpath_query query(path.toStdString().c_str());
        if (!query)
            return out;
        pugi::xpath_node_set set = query.evaluate_node_set(*m_doc);
        set.sort();
        for (const pugi::xpath_node &n : set) {
            if (n.node())
                out.emplace_back(n.node());
        }
    } catch (const std::exception &) {
        // A path the engine cannot read selects nothing, as an empty list.
    }
    return out;
}

XmlDocument loadFeed(webreq::Fetcher &fetcher, const QString &url)
{
    XmlDocument doc;
    const webreq::Reply reply = fetcher.get(url);
    if (!reply.ok) {
        // The address stands in the message already.
        QString why = reply.reason;
        if (const QString named = url + QStringLiteral(": "); why.startsWith(named))
            why = why.sliced(named.size());
        doc.setRequestFailed(QStringLiteral("无法取得“%1”：%2").arg(url, why));
        return doc;
    }
    doc.loadXml(reply.body);
    return doc;
}

QString readFailureMessage(const XmlDocument &doc)
{
    return QStringLiteral("错误：读取数据失败") + QString::number(doc.errorCode()) + u'\n' + doc.reason();
}

}  // namespace clipharvest::xmldom
