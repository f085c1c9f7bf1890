#include "site56.h"

#include "cutting.h"

namespace site56 {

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
// A total beyond this is no album's: taking it would mean fetching pages for days.
constexpr int kMostVideos = 1000000;

// The text between the first start marker and the first end marker, or nullopt when
// either is missing or the end comes before the start: such a cut has no extract.
std::optional<QString> between(const QString &text, const QString &startMark, const QString &endMark)
{
    const qsizetype a = text.indexOf(startMark);
    const qsizetype b = text.indexOf(endMark);
    if (a < 0 || b < 0 || b < a + startMark.size())
        return std::nullopt;
    return cut(text, startMark, int(startMark.size()), endMark, 0);
}

bool isDecimal(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString trimSpaces(const QString &s)
{
    qsizetype from = 0, to = s.size();
    while (from < to && s.at(from) == u' ')
        ++from;
    while (to > from && s.at(to - 1) == u' ')
        --to;
    return s.sliced(from, to - from);
}

}  // namespace

std::optional<AlbumAddress> parseAlbumAddress(const QString &address)
{
    const qsizetype aid = address.indexOf(kAid);
    const qsizetype album = address.indexOf(kBaseEnd);
    if (aid < 0 || album < 0)
        return std::nullopt;
    AlbumAddress result;
    result.base = address.left(album);
    const qsizetype from = aid + kAid.size();
    const qsizetype next = address.indexOf(kAid, from);
    result.albumId = next < 0 ? address.sliced(from) : address.sliced(from, next - from);
    result.albumId.remove(kHtml);
    return result;
}

QString listPageAddress(const AlbumAddress &album, qint64 page)
{
    return album.base + QStringLiteral("album-p-") + QString::number(page) + QStringLiteral("_aid-")
           + album.albumId + kHtml;
}

qint64 pageCount(qint64 total)
{
    if (total <= kPerPage)
        return 1;
    return total / kPerPage + (total % kPerPage != 0 ? 1 : 0);
}

FirstExtraction firstExtraction(const QString &albumAddress, bool reverse, const PageFetcher &fetch)
{
    FirstExtraction result;
    const auto album = parseAlbumAddress(albumAddress);
    if (!album) {
        result.message = QStringLiteral("专辑地址不对：地址里没有“album”和“-aid-”。");
        return result;
    }
    const QString page1Address = listPageAddress(*album, 1);
    const QString page1 = fetch(page1Address);
    if (page1.isEmpty()) {
        result.message = QStringLiteral("打不开专辑的第一页：") + page1Address;
        return result;
    }
    const auto totalText = between(page1, kTotalStart, kTotalEnd);
    const QString total = totalText ? trimSpaces(*totalText) : QString();
    bool ok = false;
    const int totalNumber = isDecimal(total) ? total.toInt(&ok) : 0;
    if (!ok) {
        result.message = QStringLiteral("专辑第一页上找不到视频总数。");
        return result;
    }
    if (totalNumber > kMostVideos) {
        result.message = QStringLiteral("专辑第一页上的视频总数大得不可信：") + total;
        return result;
    }

    // Reverse order collects the lines of each page and puts the pages together
    // last first, which equals putting every line in front but stays linear.
    QStringList reversedLines;
    QString forward;
    const qint64 pages = pageCount(totalNumber);
    for (qint64 n = 1; n <= pages; ++n) {
        const QString page = fetch(listPageAddress(*album, n));
        qsizetype at = page.indexOf(kEntry);
        while (at >= 0) {
            const qsizetype from = at + kEntry.size();
            const qsizetype next = page.indexOf(kEntry, from);
            const QString entry = next < 0 ? page.sliced(from) : page.sliced(from, next - from);
            at = next;
            const auto link = between(entry, kLinkStart, kLinkEnd);
            const auto title = between(entry, kTitleStart, kTitleEnd);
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
    result.count = QStringLiteral("共抓取到") + total + QStringLiteral("个视频");
    result.lines = forward;
    return result;
}

QStringList secondExtractionParts(const QString &text3)
{
    // A "#" cuts like a carriage return: every CR is turned into "#" first.
    QString text = text3;
    text.replace(u'\r', u'#');
    QStringList parts = text.split(u'#');
    parts.removeLast();
    return parts;
}

QString flashKeyLine(const QString &part, const QString &base56, const PageFetcher &fetch)
{
    const qsizetype dollar = part.indexOf(u'$');
    if (dollar < 0) {
        // No address to open: the line itself, without the LF of the break before it.
        const QString line = part.startsWith(u'\n') ? part.sliced(1) : part;
        return kFailure + line + kCrLf;
    }
    const qsizetype from = dollar + 1;
    const qsizetype second = part.indexOf(u'$', from);
    const QString address = second < 0 ? part.sliced(from) : part.sliced(from, second - from);
    const QString page = fetch(address);
    if (page.contains(kKeyEnd)) {
        const QString prefix = base56 + kKeyStart;
        const qsizetype a = page.indexOf(prefix);
        const qsizetype b = page.indexOf(kKeyEnd);
        if (a >= 0 && b >= a + base56.size())
            return cut(page, prefix, int(base56.size()), kKeyEnd, 0) + kCrLf;
    }
    return kFailure + address + kCrLf;
}

}  // namespace site56
