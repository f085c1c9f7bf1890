#include "clipharvest/youkufeed.h"

#include "clipharvest/xmldoc.h"
#include "clipharvest/youku.h"

#include <QStringList>

#include <algorithm>

namespace clipharvest::youkufeed {

namespace {
// Names and paths in the order the steps use them.
const QString feedPath = QStringLiteral("playlist/rss/id/");
const QString channelName = QStringLiteral("channel");
constexpr qsizetype channelNodesBeforeItems = 6;
const QString titleName = QStringLiteral("title");
constexpr qsizetype titlesBeforeItems = 2;  // the channel's and its image's
const QString enclosurePath = QStringLiteral("//channel/item/enclosure");
constexpr size_t enclosureValueAttribute = 1;
const QString countBefore = QStringLiteral("共抓取到");
const QString countAfter = QStringLiteral("个视频");
const QString crlf = QStringLiteral("\r\n");
}  // namespace

QString feedAddress(const QString &base, const QString &id)
{
    return base + feedPath + id;
}

Result collect(webreq::Fetcher &fetcher, const QString &address, Order order, const QString &base)
{
    Result out;
    if (!youku::hasListPrefix(address, base)) {
        out.messages.add(youku::noListPrefixMessage(base));
        return out;
    }
    const xmldom::XmlDocument doc = xmldom::loadFeed(fetcher, feedAddress(base, youku::playlistId(address, base)));

    qsizetype k = 0;
    QStringList lines;
    if (doc.readyState() > 2) {
        if (doc.errorCode() != 0) {
            out.messages.add(xmldom::readFailureMessage(doc));
            return out;
        }
        const xmldom::NodeList channels = doc.getElementsByTagName(channelName);
        const qsizetype c = channels.empty() ? 0 : qsizetype(channels.front().childNodes().size());
        const xmldom::NodeList titles = doc.getElementsByTagName(titleName);
        const xmldom::NodeList enclosures = doc.selectNodes(enclosurePath);
        // K is what the channel's node count promises, and the count message states
        // it as the album's own figure; a feed with fewer titles or enclosures gives
        // as many lines as both lists hold, and nothing is read out of range.
        k = std::max<qsizetype>(c - channelNodesBeforeItems, 0);
        qsizetype items = std::min(k, std::max<qsizetype>(qsizetype(titles.size()) - titlesBeforeItems, 0));
        items = std::min(items, qsizetype(enclosures.size()));
        for (qsizetype i = 1; i <= items; ++i) {
            if (order == Order::None)
                break;  // neither order chosen: the lines go nowhere
            const QString title = titles[size_t(i + 1)].text();
            const auto attrs = enclosures[size_t(i - 1)].attributes();
            const QString value =
                attrs.size() > enclosureValueAttribute ? attrs[enclosureValueAttribute].value : QString();
            lines.append(title + u'$' + value + crlf);
        }
    }

    out.outcome = webreq::Outcome::Done;
    if (order == Order::Reverse)
        std::reverse(lines.begin(), lines.end());
    out.episodeLines = lines.join(QString());
    out.countCaption = countBefore + QString::number(k) + countAfter;
    return out;
}

}  // namespace clipharvest::youkufeed
