#include "clipharvest/site56.h"

#include "clipharvest/cutting.h"
#include "clipharvest/fetch.h"

namespace clipharvest::site56 {

namespace {

// The markers, in the order the steps use them.
const QString kBaseEnd = QStringLiteral("album");
const QString kAid = QStringLiteral("-aid-");
const QString kHtml = QStringLiteral(".html");
const QString kTotalStart = QStringLiteral("(共");
const QString kTotalEnd = QStringLiteral("个)</h2>");
const QString kEntry = QStringLiteral("<p class=\"videoTitle\">");
const QString kLinkStart = QStringLiteral("<a href=\"");
const QString kLinkEnd = QStringLiteral("\" title=");
const QString kTitleStart = QStringLiteral("title=\"");
const QString kTitleEnd = QStringLiteral("\">");
const QString kKeyStart = QStringLiteral("n_");
const QString kKeyEnd = QStringLiteral(".swf");
const QString kFailure = QStringLiteral("分析失败，打开地址手动查看－");
const QString kCrLf = QStringLiteral("\r\n");
constexpr int kPerPage = 25;

}  // namespace

std::optional<AlbumAddress> parseAlbumAddress(const QString &address)
{
    const qsizetype aid = address.indexOf(kAid);
    const qsizetype album = address.indexOf(kBaseEnd);
    if (aid < 0 || album < 0)
        return std::nullopt;
    AlbumAddress result;
    result.base = address.left(album);
    result.albumId = idAfter(address, kAid, kHtml);
    return result;
}

QString listPageAddress(const AlbumAddress &album, qint64 page)
{
    return album.base + QStringLiteral("album-p-") + QString::number(page) + QStringLiteral("_aid-")
           + album.albumId + kHtml;
}

qint64 pageCount(qint64 total)
{
    return listPages(total, kPerPage);
}

AlbumResult collectAlbum(webreq::Fetcher &fetcher, const QString &albumAddress, bool reverse)
{
    AlbumResult result;
    const auto album = parseAlbumAddress(albumAddress);
    if (!album) {
        result.messages.add(QStringLiteral("专辑地址不对：地址里没有“album”和“-aid-”。"));
        return result;
    }
    const QString page1Address = listPageAddress(*album, 1);
    const QString page1 = Geturl(fetcher, page1Address);
    if (page1.isEmpty()) {
        result.messages.add(QStringLiteral("打不开专辑的第一页：") + page1Address);
        return result;
    }
    const auto totalText = cutChecked(page1, kTotalStart, int(kTotalStart.size()), kTotalEnd);
    const QString total = totalText ? trimSpaces(*totalText) : QString();
    const Count count = readCount(total, kMostVideos);
    if (count.kind == Count::NotANumber) {
        result.messages.add(QStringLiteral("专辑第一页上找不到视频总数。"));
        return result;
    }
    if (count.kind == Count::AboveCap) {
        result.messages.add(QStringLiteral("专辑第一页上的视频总数大得不可信：") + total);
        return result;
    }

    const QStringList addresses =
        pageAddresses(pageCount(count.value), [&](qint64 page) { return listPageAddress(*album, page); });
    fetcher.expect(addresses);

    // Reverse order collects the lines of each page and puts the pages together
    // last first, which equals putting every line in front but stays linear.
    QStringList reversedLines;
    QString forward;
    for (const QString &address : addresses) {
        const QString page = Geturl(fetcher, address);
        qsizetype at = page.indexOf(kEntry);
        while (at >= 0) {
            const qsizetype from = at + kEntry.size();
            const qsizetype next = page.indexOf(kEntry, from);
            const QString entry = next < 0 ? page.sliced(from) : page.sliced(from, next - from);
            at = next;
            const auto link = cutChecked(entry, kLinkStart, int(kLinkStart.size()), kLinkEnd);
            const auto title = cutChecked(entry, kTitleStart, int(kTitleStart.size()), kTitleEnd);
            if (!link || !title)
                continue;
            const QString line = *title + u'$' + album->base + *link + kCrLf;
            if (reverse)
                reversedLines.append(line);
            else
                forward.append(line);
        }
    }
    if (reverse) {
        qsizetype size = 0;
        for (const QString &l : reversedLines)
            size += l.size();
        forward.reserve(size);
        for (qsizetype i = reversedLines.size() - 1; i >= 0; --i)
            forward.append(reversedLines[i]);
    }
    result.outcome = webreq::Outcome::Done;
    result.countCaption = QStringLiteral("共抓取到") + total + QStringLiteral("个视频");
    result.episodeLines = forward;
    return result;
}

QString flashKeyLine(webreq::Fetcher &fetcher, const QString &part, const QString &base56)
{
    const auto address = entryAddress(part);
    if (!address) {
        // No address to open: the line itself, without the LF of the break before it.
        const QString line = part.startsWith(u'\n') ? part.sliced(1) : part;
        return kFailure + line + kCrLf;
    }
    const QString page = inetOpenUrl(fetcher, *address);
    if (page.contains(kKeyEnd)) {
        if (const auto key = cutChecked(page, base56 + kKeyStart, int(base56.size()), kKeyEnd))
            return *key + kCrLf;
    }
    return kFailure + *address + kCrLf;
}

KeysResult collectFlashKeys(webreq::Fetcher &fetcher, const QString &episodeLines, const QString &base56,
                            const Progress &progress)
{
    KeysResult result;
    const QStringList parts = lineEntries(episodeLines);
    if (parts.isEmpty())
        return result;  // the bar keeps its state: its maximum must stay above 0
    QStringList addresses;
    for (const QString &part : parts)
        if (const auto address = entryAddress(part))
            addresses.append(*address);
    fetcher.expect(addresses);
    if (progress.started)
        progress.started(int(parts.size()));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString line = flashKeyLine(fetcher, parts[i], base56);
        if (line.startsWith(kFailure))
            result.outcome = webreq::Outcome::DoneWithFailures;
        result.keyLines += line;
        if (progress.lineDone)
            progress.lineDone(int(i + 1), line);
    }
    return result;
}

}  // namespace clipharvest::site56
