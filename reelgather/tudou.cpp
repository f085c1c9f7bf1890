// Tudou play list: one feed, titles from "<item>" + CR LF + "<title>", identifiers
// from the "tudou:info" element.

#include "reelgather/sites.h"
#include "reelgather/textcut.h"

namespace reelgather {

namespace {

// Our own mark for a title line, put where the feed's item title begins; the title
// follows its two characters.
const QString kTitleMark = QStringLiteral("##");

}  // namespace

const settingsfile::MarkerSet &tudouMarkers()
{
    using settingsfile::MarkerKind;
    static const settingsfile::MarkerSet set(
        QStringLiteral("reelgather"), QStringLiteral("tudou"),
        {
            // Feed address: the play list's part is replaced by the feed's.
            {QStringLiteral("listPart"), QStringLiteral("id/"), MarkerKind::Text},
            {QStringLiteral("feedPart"), QStringLiteral("rss.do?lid="), MarkerKind::Text},
            // The whole feed, spaces deleted, before it is split into lines: the title
            // start holds a line break of its own.
            {QStringLiteral("titleStart"), QStringLiteral("<item>\r\n<title>"), MarkerKind::Text},
            {QStringLiteral("titleEnd"), QStringLiteral("</title>"), MarkerKind::Text},
            // Identifier lines (spaces deleted).
            {QStringLiteral("infoLine"), QStringLiteral("<tudou:infoid="), MarkerKind::Line},
            {QStringLiteral("infoStart"), QStringLiteral("<tudou:infoid=\""), MarkerKind::Line},
            {QStringLiteral("infoEnd"), QStringLiteral("\""), MarkerKind::Line},
        });
    return set;
}

TudouResult collectTudou(webreq::Fetcher &fetcher, const QString &address)
{
    TudouResult result;
    if (address.isEmpty()) {
        result.outcome = collect::Outcome::NotStarted;
        return result;
    }
    const settingsfile::Markers mk = tudouMarkers().load();
    const QString infoLine = mk.text(u"infoLine");
    const QString infoStart = mk.text(u"infoStart");
    const QString infoEnd = mk.text(u"infoEnd");

    QString feedAddress = address;
    feedAddress.replace(mk.text(u"listPart"), mk.text(u"feedPart"));
    feedAddress.chop(1);

    const PageText page = fetchPage(fetcher, feedAddress, QLatin1String(site(SiteKey::Tudou).charset));
    if (!page.ok) {
        // The feed reads as the empty text, which holds no line: nothing to go on with.
        result.failedFetches.append(page.reason);
        result.outcome = collect::Outcome::NotStarted;
        return result;
    }
    QString feed = page.text;
    feed.remove(QLatin1Char(' '));
    feed.replace(mk.text(u"titleStart"), kTitleMark);
    feed.remove(mk.text(u"titleEnd"));

    const QStringList lines = splitAtCrLf(feed);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.contains(kTitleMark))
            result.itemLines += line.mid(kTitleMark.size()) + QStringLiteral("$");
        if (line.contains(infoLine)) {
            if (const std::optional<QString> id = cutBefore(removeAll(line, infoStart), infoEnd))
                result.itemLines += *id + kCrLf;
        }
    }
    return result;
}

}  // namespace reelgather
