// Tudou play list: one feed, titles from "<item>" + CR LF + "<title>", identifiers
// from the "tudou:info" element.

#include "collectors.h"
#include "textcut.h"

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

QString collectTudou(const QString &address, const PageFetcher &fetch)
{
    if (address.isEmpty())
        return QString();
    QString feedAddress = address;
    feedAddress.replace(kListId, kFeedId);
    feedAddress.chop(1);

    QString feed = fetch(feedAddress, kCharset);
    feed.remove(QLatin1Char(' '));
    feed.replace(kItemTitle, kTitleMark);
    feed.remove(kTitleEnd);

    QString text8;
    const QStringList lines = splitLines(feed);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.contains(kTitleMark))
            text8 += line.mid(2) + QStringLiteral("$");
        if (line.contains(kInfoLine)) {
            if (const std::optional<QString> id = cutBefore(removeAll(line, kInfoDelete), kInfoCut))
                text8 += *id + kCrLf;
        }
    }
    return text8;
}

}  // namespace reel
