#include "tudou.h"

#include "cutting.h"
#include "xmldoc.h"

#include <QStringList>

#include <algorithm>

namespace tudou {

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
    const qsizetype at = address.indexOf(idMark);
    if (at < 0)
        return QString();
    const qsizetype from = at + idMark.size();
    const qsizetype next = address.indexOf(idMark, from);
    QString id = address.mid(from, next < 0 ? -1 : next - from);
    id.remove(u'/');
    return id;
}

QString feedAddress(const QString &base, const QString &id)
{
    return base + feedPath + id;
}

Result collect(const Input &in)
{
    Result out;
    if (!in.address.contains(idMark)) {
        out.message = QStringLiteral("豆单地址中没有“/id/”，无法得到豆单编号。");
        return out;
    }
    const xmldom::XmlDocument doc = xmldom::loadFeed(feedAddress(in.base, playlistId(in.address)));

    QStringList lines6;
    QStringList lines7;
    if (doc.readyState() > 2) {
        if (doc.errorCode() != 0) {
            out.message = xmldom::readFailureMessage(doc);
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
            if (in.order == Order::None)
                continue;  // neither order chosen: the line goes nowhere
            lines7.append(id + crlf);
            lines6.append(title + u'$' + id + crlf);
        }
    }

    out.changed = true;
    out.inFront = in.order == Order::Reverse;
    if (out.inFront) {
        std::reverse(lines6.begin(), lines6.end());
        std::reverse(lines7.begin(), lines7.end());
    }
    out.lines6 = lines6.join(QString());
    out.lines7 = lines7.join(QString());
    out.text12 = cut4(out.inFront ? out.lines7 + in.text7 : in.text7 + out.lines7, 1);
    return out;
}

}  // namespace tudou
