#include "clipharvest/xmldoc.h"

#include "webreq/webreq.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <functional>

namespace clipharvest::xmldom {

namespace {

// What the parser builds. Whitespace-only text nodes are left out on purpose: the
// document object the feed steps were written against dropped them while loading
// (its preserveWhiteSpace is false by default), and the steps count the channel's
// child nodes ("six nodes that are not items, plus one per item") on that basis.
// With them kept, every line break of an indented feed would count as a node.
// Comments, processing instructions and CDATA sections are nodes there, so they are
// kept here. A DOCTYPE is skipped over and never loaded; entities it declares are
// not expanded (a reference to one stays as written).
// Read as a fragment only so that text or a second element at the top level shows
// in the tree; loadXml() then refuses such a document.
constexpr unsigned parseOptions =
    pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_fragment;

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
    case pugi::status_out_of_memory: return QStringLiteral("内存不足，无法读取文档");
    case pugi::status_unrecognized_tag: return QStringLiteral("无法识别的标记");
    case pugi::status_bad_pi: return QStringLiteral("处理指令或 XML 声明格式错误");
    case pugi::status_bad_comment: return QStringLiteral("注释格式错误");
    case pugi::status_bad_cdata: return QStringLiteral("CDATA 段格式错误");
    case pugi::status_bad_doctype: return QStringLiteral("文档类型声明格式错误");
    case pugi::status_bad_pcdata: return QStringLiteral("文本内容格式错误");
    case pugi::status_bad_start_element: return QStringLiteral("起始标记格式错误");
    case pugi::status_bad_attribute: return QStringLiteral("属性格式错误");
    case pugi::status_bad_end_element: return QStringLiteral("结束标记格式错误");
    case pugi::status_end_element_mismatch: return QStringLiteral("起始标记与结束标记不匹配");
    case pugi::status_no_document_element: return QStringLiteral("文档缺少顶层元素");
    default: return QStringLiteral("文档无法读取");
    }
}

// The buffer as the parser read it. pugixml turns UTF-16, UTF-32 and Latin-1 into
// UTF-8 before it parses, and the offset of a fault counts bytes of that UTF-8 text,
// so the place must be looked up there and not in the bytes we handed over. A byte-
// order mark is kept, as pugixml counts it in front of what it parses.
QByteArray parsedText(const QByteArray &buffer, pugi::xml_encoding encoding)
{
    const char *name = nullptr;
    switch (encoding) {
    case pugi::encoding_utf16_le: name = "UTF-16LE"; break;
    case pugi::encoding_utf16_be: name = "UTF-16BE"; break;
    case pugi::encoding_utf32_le: name = "UTF-32LE"; break;
    case pugi::encoding_utf32_be: name = "UTF-32BE"; break;
    case pugi::encoding_latin1: name = "ISO-8859-1"; break;
    default: return buffer;
    }
    QStringDecoder decoder(name, QStringDecoder::Flag::ConvertInitialBom);
    return QString(decoder.decode(buffer)).toUtf8();
}

// "第L行第C列：" for a byte offset into the UTF-8 text that was parsed. Columns count
// characters (fromUtf8 drops a byte-order mark in front of line 1).
QString position(const QByteArray &utf8, qsizetype offset)
{
    offset = std::clamp<qsizetype>(offset, 0, utf8.size());
    const QByteArray before = utf8.left(offset);
    const qsizetype line = before.count('\n') + 1;
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    const qsizetype column = QString::fromUtf8(before.mid(lineStart)).size() + 1;
    return QStringLiteral("第%1行第%2列：").arg(line).arg(column);
}

// Codes of the failures we find ourselves after pugixml has accepted a buffer.
constexpr int codeTopLevel = 100;      // text or a second element beside the root
constexpr int codeNoRoot = pugi::status_no_document_element;

}  // namespace

QByteArray toParserEncoding(const QByteArray &body)
{
    // A byte-order mark decides, and pugixml reads the encodings it marks.
    if (body.startsWith("\xEF\xBB\xBF") || body.startsWith("\xFF\xFE") || body.startsWith("\xFE\xFF"))
        return body;
    if (!body.startsWith("<?xml"))
        return body;
    const qsizetype end = body.indexOf("?>");
    if (end < 0)
        return body;
    static const QRegularExpression encodingAttr(
        QStringLiteral("\\sencoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    const QRegularExpressionMatch m = encodingAttr.match(QString::fromLatin1(body.left(end)));
    if (!m.hasMatch())
        return body;
    const QString name = m.captured(1);
    const QString lower = name.toLower();
    static const QStringList pugiReads = {
        QStringLiteral("utf-8"), QStringLiteral("utf8"), QStringLiteral("utf-16"),
        QStringLiteral("utf-16le"), QStringLiteral("utf-16be"), QStringLiteral("utf-32"),
        QStringLiteral("iso-8859-1"), QStringLiteral("latin1"), QStringLiteral("latin-1")};
    if (pugiReads.contains(lower))
        return body;
    static const QStringList cp936Names = {
        QStringLiteral("gb2312"), QStringLiteral("gbk"), QStringLiteral("cp936"),
        QStringLiteral("x-gbk"), QStringLiteral("windows-936"), QStringLiteral("ms936"),
        QStringLiteral("gb_2312-80"), QStringLiteral("csgb2312")};
    if (cp936Names.contains(lower))
        return webreq::decodeCp936(body).toUtf8();
    QStringDecoder decoder(name.toLatin1().constData());
    if (decoder.isValid())
        return QString(decoder.decode(body)).toUtf8();
    return body;  // an encoding nobody here knows: read as the parser would
}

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
    if (type == pugi::node_pcdata || type == pugi::node_cdata || type == pugi::node_comment
        || type == pugi::node_pi)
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

    const QByteArray buffer = toParserEncoding(body);
    const bool converted = !buffer.isSharedWith(body);
    const pugi::xml_parse_result r = m_doc->load_buffer(
        buffer.constData(), size_t(buffer.size()), parseOptions,
        converted ? pugi::encoding_utf8 : pugi::encoding_auto);
    if (!r) {
        m_errorCode = int(r.status);
        m_reason = position(parsedText(buffer, r.encoding), qsizetype(r.offset)) + describe(r.status);
        m_doc->reset();
        return false;
    }

    // pugixml accepts a few things a well-formed document may not hold: text at the
    // top level and more than one top-level element.
    int elements = 0;
    for (pugi::xml_node c = m_doc->first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element)
            ++elements;
        else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            m_errorCode = codeTopLevel;
            m_reason = QStringLiteral("文档的顶层无效：元素之外有文本");
            break;
        }
    }
    if (m_errorCode == 0 && elements > 1) {
        m_errorCode = codeTopLevel;
        m_reason = QStringLiteral("文档的顶层无效：顶层元素不止一个");
    }
    if (m_errorCode == 0 && elements == 0) {
        m_errorCode = codeNoRoot;
        m_reason = describe(pugi::status_no_document_element);
    }
    if (m_errorCode != 0) {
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
