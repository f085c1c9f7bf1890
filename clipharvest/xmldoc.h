#pragma once
// The XML document object the feed collectors read: load a reply's bytes, then ask
// for the parse error, elements by name, child nodes, node text, nodes selected by a
// path, and attributes by index. A reply is read with QXmlStreamReader, which holds it
// to well-formedness and expands the entities its internal DTD subset declares
// (bounded in depth and in expanded size); pugixml then loads an entity-free copy
// and answers the path queries. No external entity or DTD is ever loaded.
//
// Nodes are light handles into the document: they stay valid as long as the
// XmlDocument they came from.

#include "webreq/fetcher.h"

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <memory>
#include <vector>

namespace clipharvest::xmldom {

class XmlNode;
using NodeList = std::vector<XmlNode>;

// One attribute: its name and value.
struct XmlAttribute {
    QString name;
    QString value;
};

class XmlNode {
public:
    XmlNode() = default;
    explicit XmlNode(pugi::xml_node node) : m_node(node) {}

    bool isNull() const { return !m_node; }
    QString nodeName() const;
    // Child nodes as the document object counted them: elements, text and CDATA
    // sections, comments and processing instructions, but no text node that holds
    // white space alone (see xmldoc.cpp for why).
    NodeList childNodes() const;
    // The Text property: the text of the node and all its descendants joined in
    // document order, white space at both ends removed.
    QString text() const;
    // The node's attributes in the order they are written; empty for anything but
    // an element.
    std::vector<XmlAttribute> attributes() const;

private:
    pugi::xml_node m_node;
};

class XmlDocument {
public:
    // Error code of a request that could not be made or failed (no reply to parse).
    static constexpr int RequestFailed = -1;

    XmlDocument();
    ~XmlDocument();
    XmlDocument(XmlDocument &&) noexcept;
    XmlDocument &operator=(XmlDocument &&) noexcept;
    XmlDocument(const XmlDocument &) = delete;
    XmlDocument &operator=(const XmlDocument &) = delete;

    // Parses a reply's body as XML whatever its content type, in the encoding that
    // its byte-order mark or XML declaration names. Returns true when well-formed
    // and within the entity bounds; otherwise errorCode() and reason() say why.
    bool loadXml(const QByteArray &body);
    // Marks the document as loaded from nothing because the request failed; the
    // reason says why and the error code is RequestFailed.
    void setRequestFailed(const QString &reason);

    // 0 before loading, 4 once a reply was loaded (parsed or not).
    int readyState() const { return m_readyState; }
    // 0 for a well-formed document; otherwise a code of the failure and its reason.
    int errorCode() const { return m_errorCode; }
    QString reason() const { return m_reason; }

    XmlNode documentElement() const;
    // Every element of that name ("*": every element) in document order.
    NodeList getElementsByTagName(const QString &name) const;
    // The nodes a path expression selects, in document order; names with a prefix
    // ("tudou:info") are matched as written. An invalid path selects nothing.
    NodeList selectNodes(const QString &path) const;

private:
    std::unique_ptr<pugi::xml_document> m_doc;
    int m_readyState = 0;
    int m_errorCode = 0;
    QString m_reason;
};

// The feed request of the collectors: one GET, and the reply loaded as a document. A
// fetch that fails gives a document whose error code is RequestFailed and whose
// reason says so.
XmlDocument loadFeed(webreq::Fetcher &fetcher, const QString &url);

// The read-failure report: "错误：读取数据失败" directly followed by the error code,
// then the reason on the next line.
QString readFailureMessage(const XmlDocument &doc);

}  // namespace clipharvest::xmldom
