#include "clipharvest/tudou.h"

#include "clipharvest/cutting.h"
#include "clipharvest/xmldoc.h"

#include <QStringList>

#include <algorithm>

namespace clipharvest::tudou {

namespace {
// Markers and names in the order the steps use them.
const QString idMark = QStringLiteral("/id/");
const QString feedPath = QStringLiteral("playlist/rss.do?lid=");
const QString channelName = QStringLiteral("channel");
const QString titleName = QStringLiteral("title");
const QString infoPath = QStringLiteral("//channel/item/tudou:info");
constexpr int channelNodesBeforeItems = 3;
constexpr int titlesBeforeItems = 1;  // the channel's own title
const QString crlf = QStringLiteral("\r\n");
}  // namespace

QString playlistId(const QString &address)
{
    return idAfter(address, idMark, QStringLiteral("/"));
}

QString feedAddress(const QString &base, const QString &id)
{
    return base + feedPath + id;
}

Result collect(webreq::Fetcher &fetcher, const QString &address, Order order, const QString &base)
{
    Result out;
    if (!address.contains(idMark)) {
        out.messages.add(QStringLiteral("豆单地址中没有“/id/”，无法得到豆单编号。"));
        return out;
    }
    const xmldom::XmlDocument doc = xmldom::loadFeed(fetcher, feedAddress(base, playlistId(address)));

    QStringList episodes;
    QStringList identifiers;
    if (doc.readyState() > 2) {
        if (doc.errorCode() != 0) {
            out.messages.add(xmldom::readFailureMessage(doc));
            return out;
        }
        const xmldom::NodeList channels = doc.getElementsByTagName(channelName);
        const qsizetype m = channels.empty() ? 0 : qsizetype(channels.front().childNodes().size());
        const xmldom::NodeList titles = doc.getElementsByTagName(titleName);
        const xmldom::NodeList infos = doc.selectNodes(infoPath);
        // The titles and the identifiers are paired by position; a feed shorter than
        // the channel's node count promises ends the list at the shorter of the two.
        for (qsizetype i = 0; i <= m - channelNodesBeforeItems - 1; ++i) {
            if (i + titlesBeforeItems >= qsizetype(titles.size()) || i >= qsizetype(infos.size()))
                break;
            const QString title = titles[size_t(i + titlesBeforeItems)].text();
            const auto attrs = infos[size_t(i)].attributes();
            const QString id = attrs.empty() ? QString() : attrs.front().value;
            if (order == Order::None)
                continue;  // neither order chosen: the line goes nowhere
            identifiers.append(id + crlf);
            episodes.append(title + u'$' + id + crlf);
        }
    }

    out.outcome = webreq::Outcome::Done;
    if (order == Order::Reverse) {
        std::reverse(episodes.begin(), episodes.end());
        std::reverse(identifiers.begin(), identifiers.end());
    }
    out.episodeLines = episodes.join(QString());
    out.identifierLines = identifiers.join(QString());
    return out;
}

}  // namespace clipharvest::tudou
