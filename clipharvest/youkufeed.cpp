#include "clipharvest/youkufeed.h"

#include "clipharvest/cutting.h"
#include "clipharvest/xmldoc.h"
#include "clipharvest/youku.h"

#include <QStringList>

#include <algorithm>

namespace clipharvest::youkufeed {

using settingsfile::MarkerKind;

const settingsfile::MarkerSet &markers()
{
    // In the order the steps use them.
    static const settingsfile::MarkerSet set(
        QStringLiteral("clipharvest"), QStringLiteral("youkufeed"),
        {
            // The typed address: the play-list id follows the base and listPath, up to the
            // next one, without any htmlSuffix.
            {QStringLiteral("listPath"), QStringLiteral("playlist_show/id_"), MarkerKind::Text},
            {QStringLiteral("htmlSuffix"), QStringLiteral(".html"), MarkerKind::Text},
            {QStringLiteral("feedPath"), QStringLiteral("playlist/rss/id/"), MarkerKind::Text},
            {QStringLiteral("channelName"), QStringLiteral("channel"), MarkerKind::Text},
            // The channel's nodes before its first item.
            {QStringLiteral("nodesBeforeItems"), QStringLiteral("6"), MarkerKind::Number},
            {QStringLiteral("titleName"), QStringLiteral("title"), MarkerKind::Text},
            // The titles before the first item's (the channel's and its image's).
            {QStringLiteral("titlesBeforeItems"), QStringLiteral("2"), MarkerKind::Number},
            {QStringLiteral("enclosurePath"), QStringLiteral("//channel/item/enclosure"), MarkerKind::Text},
            // Which attribute of an enclosure holds the player address, counted from 1.
            {QStringLiteral("valueAttribute"), QStringLiteral("2"), MarkerKind::Number},
        });
    return set;
}

namespace {
const QString countBefore = QStringLiteral("共抓取到");
const QString countAfter = QStringLiteral("个视频");
const QString crlf = QStringLiteral("\r\n");
}  // namespace

QString feedAddress(const QString &base, const QString &id)
{
    return base + markers().load().text(u"feedPath") + id;
}

Result collect(webreq::Fetcher &fetcher, const QString &address, Order order, const QString &base)
{
    Result out;
    const settingsfile::Markers m = markers().load();
    const QString prefix = base + m.text(u"listPath");
    if (!address.contains(prefix)) {
        out.messages.add(youku::missingPrefixMessage(prefix));
        return out;
    }
    const QString id = idAfter(address, prefix, m.text(u"htmlSuffix"));
    const xmldom::XmlDocument doc = xmldom::loadFeed(fetcher, base + m.text(u"feedPath") + id);
    const qsizetype channelNodesBeforeItems = m.number(u"nodesBeforeItems");
    const qsizetype titlesBeforeItems = m.number(u"titlesBeforeItems");
    const size_t enclosureValueAttribute = size_t(m.number(u"valueAttribute") - 1);

    qsizetype k = 0;
    QStringList lines;
    if (doc.readyState() > 2) {
        if (doc.errorCode() != 0) {
            out.messages.add(xmldom::readFailureMessage(doc));
            return out;
        }
        const xmldom::NodeList channels = doc.getElementsByTagName(m.text(u"channelName"));
        const qsizetype c = channels.empty() ? 0 : qsizetype(channels.front().childNodes().size());
        const xmldom::NodeList titles = doc.getElementsByTagName(m.text(u"titleName"));
        const xmldom::NodeList enclosures = doc.selectNodes(m.text(u"enclosurePath"));
        // K is what the channel's node count promises, and the count message states
        // it as the album's own figure; a feed with fewer titles or enclosures gives
        // as many lines as both lists hold, and nothing is read out of range.
        k = std::max<qsizetype>(c - channelNodesBeforeItems, 0);
        qsizetype items = std::min(k, std::max<qsizetype>(qsizetype(titles.size()) - titlesBeforeItems, 0));
        items = std::min(items, qsizetype(enclosures.size()));
        for (qsizetype i = 1; i <= items; ++i) {
            if (order == Order::None)
                break;  // neither order chosen: the lines go nowhere
            const QString title = titles[size_t(i + titlesBeforeItems - 1)].text();
            const auto attrs = enclosures[size_t(i - 1)].attributes();
            const QString value
                = attrs.size() > enclosureValueAttribute ? attrs[enclosureValueAttribute].value : QString();
            lines.append(title + u'$' + value + crlf);
        }
    }

    out.outcome = collect::Outcome::Done;
    if (order == Order::Reverse)
        std::reverse(lines.begin(), lines.end());
    out.episodeLines = lines.join(QString());
    out.countCaption = countBefore + QString::number(k) + countAfter;
    return out;
}

}  // namespace clipharvest::youkufeed
