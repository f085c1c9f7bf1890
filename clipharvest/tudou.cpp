/*
 * Turns a play-list address into two parallel lists, episode lines and identifiers, by way of the
 * play list's feed. collect() cuts the id out of the address, loads the feed and pairs titles with
 * info nodes by position, using the offsets in the marker table. Forward and reverse order differ
 * only in a final reversal of both lists. playlistId() and feedAddress() do single steps of this
 * and load the markers anew on each call.
 */
#include "clipharvest/tudou.h"

#include "clipharvest/cutting.h"
#include "clipharvest/xmldoc.h"

#include <QStringList>

#include <algorithm>

namespace clipharvest::tudou {

using settingsfile::MarkerKind;

const settingsfile::MarkerSet &markers()
{
    // In the order the steps use them.
    static const settingsfile::MarkerSet set(
        QStringLiteral("clipharvest"), QStringLiteral("tudou"),
        {
            // The typed address: the play-list id follows idMark, without any idDrop.
            {QStringLiteral("idMark"), QStringLiteral("/id/"), MarkerKind::Text},
            {QStringLiteral("idDrop"), QStringLiteral("/"), MarkerKind::Text},
            {QStringLiteral("feedPath"), QStringLiteral("playlist/rss.do?lid="), MarkerKind::Text},
            {QStringLiteral("channelName"), QStringLiteral("channel"), MarkerKind::Text},
            // The channel's nodes before its first item.
            {QStringLiteral("nodesBeforeItems"), QStringLiteral("3"), MarkerKind::Number},
            {QStringLiteral("titleName"), QStringLiteral("title"), MarkerKind::Text},
            // The titles before the first item's (the channel's own).
            {QStringLiteral("titlesBeforeItems"), QStringLiteral("1"), MarkerKind::Number},
            {QStringLiteral("infoPath"), QStringLiteral("//channel/item/tudou:info"), MarkerKind::Text},
        });
    return set;
}

namespace {
const QString crlf = QStringLiteral("\r\n");
}  // namespace

QString playlistId(const QString &address)
{
    const settingsfile::Markers m = markers().load();
    // With the default markers "x/id/12/" gives "12".
    return idAfter(address, m.text(u"idMark"), m.text(u"idDrop"));
}

QString feedAddress(const QString &base, const QString &id)
{
    return base + markers().load().text(u"feedPath") + id;
}

Result collect(webreq::Fetcher &fetcher, const QString &address, Order order, const QString &base)
{
    Result out;
    const settingsfile::Markers marks = markers().load();
    const QString idMark = marks.text(u"idMark");
    // An address without the marker is turned away here, before any fetch.
    if (!address.contains(idMark)) {
        out.messages.add(QStringLiteral("豆单地址中没有“%1”，无法得到豆单编号。").arg(idMark));
        return out;
    }
    const QString id = idAfter(address, idMark, marks.text(u"idDrop"));
    const xmldom::XmlDocument doc = xmldom::loadFeed(fetcher, base + marks.text(u"feedPath") + id);
    const qsizetype channelNodesBeforeItems = marks.number(u"nodesBeforeItems");
    const qsizetype titlesBeforeItems = marks.number(u"titlesBeforeItems");

    QStringList episodes;
    QStringList identifiers;
    if (doc.readyState() > 2) {
        // Returns before the outcome is set to Done, so a feed that could not be read does not
        // pass for an empty list.
        if (doc.errorCode() != 0) {
            out.messages.add(xmldom::readFailureMessage(doc));
            return out;
        }
        const xmldom::NodeList channels = doc.getElementsByTagName(marks.text(u"channelName"));
        // The item count comes from the channel's child nodes less those before the first item: 5
        // nodes with 3 before leave i = 0 and 1, so two items. The sum is signed, so fewer than 3
        // nodes give a negative bound and no pass. front() must not be called on an empty list,
        // hence the test.
        const qsizetype m = channels.empty() ? 0 : qsizetype(channels.front().childNodes().size());
        const xmldom::NodeList titles = doc.getElementsByTagName(marks.text(u"titleName"));
        const xmldom::NodeList infos = doc.selectNodes(marks.text(u"infoPath"));
        // The titles and the identifiers are paired by position; a feed shorter than
        // the channel's node count promises ends the list at the shorter of the two.
        for (qsizetype i = 0; i <= m - channelNodesBeforeItems - 1; ++i) {
            // The titles run ahead by the channel's own: with the default of 1, item 0 pairs
            // titles[1] with infos[0]. Both indexes need checking because the lists can differ in
            // length.
            if (i + titlesBeforeItems >= qsizetype(titles.size()) || i >= qsizetype(infos.size()))
                break;
            const QString title = titles[size_t(i + titlesBeforeItems)].text();
            const auto attrs = infos[size_t(i)].attributes();
            // The identifier is the first attribute, whatever its name; a node without attributes
            // gives an empty one.
            const QString itemId = attrs.empty() ? QString() : attrs.front().value;
            if (order == Order::None)
                continue;  // neither order chosen: the line goes nowhere
            // Both lists grow in the same pass, so line n of one belongs to line n of the other.
            // Title "A" with identifier "9" gives "9" here and "A$9" below.
            identifiers.append(itemId + crlf);
            episodes.append(title + u'$' + itemId + crlf);
        }
    }

    out.outcome = collect::Outcome::Done;
    if (order == Order::Reverse) {
        // Both lists must be reversed together to keep that pairing.
        std::reverse(episodes.begin(), episodes.end());
        std::reverse(identifiers.begin(), identifiers.end());
    }
    out.episodeLines = episodes.join(QString());
    out.identifierLines = identifiers.join(QString());
    return out;
}

}  // namespace clipharvest::tudou
