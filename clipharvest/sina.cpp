#include "clipharvest/sina.h"

#include "clipharvest/cutting.h"
#include "clipharvest/fetch.h"

#include <QStringList>

#include <algorithm>

namespace clipharvest::sina {

namespace {
// Markers in the order the steps use them.
const QString albumMark = QStringLiteral("/a/");
const QString htmlSuffix = QStringLiteral(".html");
const QString countStart = QStringLiteral("[共");
const QString countEnd = QStringLiteral("个视频]");
const QString entryEnd = QStringLiteral("pic=");
const QString idStart = QStringLiteral("playlist\" vid=\"");
const QString idEnd = QStringLiteral("\" author=");
const QString ownerJoin = QStringLiteral("\" uid=\"");
const QString ownerJoinWith = QStringLiteral("&uid=");
const QString titleStart = QStringLiteral("title=\"");
constexpr int videosPerPage = 16;
const QString crlf = QStringLiteral("\r\n");
}  // namespace

QString albumId(const QString &address)
{
    return idAfter(address, albumMark, htmlSuffix);
}

qint64 pageCount(qint64 videos)
{
    return listPages(videos, videosPerPage);
}

QString listingAddress(const QString &base, const QString &id, qint64 page)
{
    return base + QStringLiteral("a/") + id + u'/' + QString::number(page) + QStringLiteral("/1.html");
}

Entry readEntry(const QString &entry)
{
    Entry e;
    e.id = cut(entry, idStart, int(idStart.size()), idEnd, 0);
    e.id.replace(ownerJoin, ownerJoinWith);
    // The title runs from after the last title marker to the end of the entry less
    // its last two characters (the quote and space before "pic="): with t the 1-based
    // position of that marker (0 when absent) and L the entry's length, the L - t - 8
    // characters from position t + 7. Too short an entry has an empty title.
    const qsizetype t = entry.lastIndexOf(titleStart) + 1;
    const qsizetype length = entry.size() - t - 8;
    if (length > 0)
        e.title = entry.mid(t + 6, length);
    return e;
}

Result collect(webreq::Fetcher &fetcher, const QString &albumAddress, bool reverse, const QString &base)
{
    Result out;
    if (!albumAddress.contains(albumMark)) {
        out.messages.add(QStringLiteral("专辑地址中没有“/a/”，无法得到专辑编号。"));
        return out;
    }
    const QString id = albumId(albumAddress);
    const QString album = Geturl(fetcher, albumAddress);
    if (album.isEmpty()) {
        out.messages.add(QStringLiteral("无法打开专辑页面：") + albumAddress);
        return out;
    }
    const auto countCut = cutChecked(album, countStart, int(countStart.size()), countEnd);
    if (!countCut) {
        out.messages.add(QStringLiteral("专辑页面中找不到视频数（“[共”……“个视频]”）。"));
        return out;
    }
    const QString countText = countCut->trimmed();
    const Count count = readCount(countText, kMostVideos);
    if (count.kind != Count::Number) {
        out.messages.add(QStringLiteral("专辑页面上的视频数不是有效的数字：") + countText);
        return out;
    }

    const QStringList addresses =
        pageAddresses(pageCount(count.value), [&](qint64 page) { return listingAddress(base, id, page); });
    fetcher.expect(addresses);

    QStringList episodes;
    QStringList identifiers;
    for (const QString &address : addresses) {
        // A page that cannot be fetched is empty: it has no entry, and the run goes on.
        const QStringList parts = inetOpenUrl(fetcher, address).split(entryEnd);
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            const Entry e = readEntry(parts.at(i));
            identifiers.append(e.id + crlf);
            episodes.append(e.title + u'$' + e.id + crlf);
        }
    }

    out.outcome = webreq::Outcome::Done;
    if (reverse) {
        std::reverse(episodes.begin(), episodes.end());
        std::reverse(identifiers.begin(), identifiers.end());
    }
    out.episodeLines = episodes.join(QString());
    out.identifierLines = identifiers.join(QString());
    return out;
}

}  // namespace clipharvest::sina
