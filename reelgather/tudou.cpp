// Tudou play list: one feed, titles from "<item>" + CR LF + "<title>", identifiers
// from the "tudou:info" element.

#include "reelgather/collectors.h"
#include "reelgather/textcut.h"

namespace reel {

namespace {

const QString kCharset = QStringLiteral("UTF-8");

// Feed address.
const QString kListId = QStringLiteral("id/");
const QString kFeedId = QStringLiteral("rss.do?lid=");

// Whole feed, before it is split.
const QString kItemTitle = QStringLiteral("<item>\r\n<title>");
const QString kTitleMark = QStringLiteral("##");
const QString kTitleEnd = QStringLiteral("</title>");

// Identifier lines.
const QString kInfoLine = QStringLiteral("<tudou:infoid=");
const QString kInfoDelete = QStringLiteral("<tudou:infoid=\"");
const QString kInfoCut = QStringLiteral("\"");

}  // namespace

TudouResult collectTudou(const QString &address, webreq::Fetcher &fetcher)
{
    TudouResult result;
    if (address.isEmpty()) {
        result.outcome = webreq::Outcome::NotStarted;
        return result;
    }
    QString feedAddress = address;
    feedAddress.replace(kListId, kFeedId);
    feedAddress.chop(1);

    const PageText page = getHTTPPage(fetcher, feedAddress, kCharset);
    if (!page.ok) {
        // The feed reads as the empty text, which holds no line: nothing to go on with.
        result.failedFetches.append(page.reason);
        result.outcome = webreq::Outcome::NotStarted;
        return result;
    }
    QString feed = page.text;
    feed.remove(QLatin1Char(' '));
    feed.replace(kItemTitle, kTitleMark);
    feed.remove(kTitleEnd);

    const QStringList lines = splitLines(feed);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.contains(kTitleMark))
            result.itemLines += line.mid(2) + QStringLiteral("$");
        if (line.contains(kInfoLine)) {
            if (const std::optional<QString> id = cutBefore(removeAll(line, kInfoDelete), kInfoCut))
                result.itemLines += *id + kCrLf;
        }
    }
    return result;
}

}  // namespace reel
