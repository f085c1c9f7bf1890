#include "clipharvest/site56.h"

#include "clipharvest/cutting.h"
#include "clipharvest/fetch.h"

namespace clipharvest::site56 {

using settingsfile::MarkerKind;

const settingsfile::MarkerSet &albumMarkers()
{
    // In the order the steps use them.
    static const settingsfile::MarkerSet set(
        QStringLiteral("clipharvest"), QStringLiteral("site56"),
        {
            // The typed address: the base ends before addressBase, the album id follows
            // albumId up to htmlSuffix.
            {QStringLiteral("addressBase"), QStringLiteral("album"), MarkerKind::Text},
            {QStringLiteral("albumId"), QStringLiteral("-aid-"), MarkerKind::Text},
            {QStringLiteral("htmlSuffix"), QStringLiteral(".html"), MarkerKind::Text},
            // A list page: base, pageBefore, the page number, pageAfter, the id, htmlSuffix.
            {QStringLiteral("pageBefore"), QStringLiteral("album-p-"), MarkerKind::Text},
            {QStringLiteral("pageAfter"), QStringLiteral("_aid-"), MarkerKind::Text},
            {QStringLiteral("totalStart"), QStringLiteral("(共"), MarkerKind::Text},
            {QStringLiteral("totalEnd"), QStringLiteral("个)</h2>"), MarkerKind::Text},
            {QStringLiteral("perPage"), QStringLiteral("25"), MarkerKind::Number},
            {QStringLiteral("entryStart"), QStringLiteral("<p class=\"videoTitle\">"), MarkerKind::Text},
            {QStringLiteral("linkStart"), QStringLiteral("<a href=\""), MarkerKind::Text},
            {QStringLiteral("linkEnd"), QStringLiteral("\" title="), MarkerKind::Text},
            {QStringLiteral("titleStart"), QStringLiteral("title=\""), MarkerKind::Text},
            {QStringLiteral("titleEnd"), QStringLiteral("\">"), MarkerKind::Text},
        });
    return set;
}

const settingsfile::MarkerSet &keyMarkers()
{
    static const settingsfile::MarkerSet set(QStringLiteral("clipharvest"), QStringLiteral("site56keys"),
                                             {
                                                 // The flash key runs from the 56 base address and keyStart to keyEnd.
                                                 {QStringLiteral("keyStart"), QStringLiteral("n_"), MarkerKind::Text},
                                                 {QStringLiteral("keyEnd"), QStringLiteral(".swf"), MarkerKind::Text},
                                             });
    return set;
}

namespace {

// One run's values of the album table.
struct AlbumMarks {
    QString addressBase, albumId, htmlSuffix, pageBefore, pageAfter, totalStart, totalEnd;
    qint64 perPage = 0;
    QString entryStart, linkStart, linkEnd, titleStart, titleEnd;

    // Lookups go by key string, so the compiler does not notice a misspelt name. A marker added to
    // albumMarkers() needs a field above and a line here before the steps can use it.
    static AlbumMarks load()
    {
        const settingsfile::Markers m = albumMarkers().load();
        AlbumMarks a;
        a.addressBase = m.text(u"addressBase");
        a.albumId = m.text(u"albumId");
        a.htmlSuffix = m.text(u"htmlSuffix");
        a.pageBefore = m.text(u"pageBefore");
        a.pageAfter = m.text(u"pageAfter");
        a.totalStart = m.text(u"totalStart");
        a.totalEnd = m.text(u"totalEnd");
        a.perPage = m.number(u"perPage");
        a.entryStart = m.text(u"entryStart");
        a.linkStart = m.text(u"linkStart");
        a.linkEnd = m.text(u"linkEnd");
        a.titleStart = m.text(u"titleStart");
        a.titleEnd = m.text(u"titleEnd");
        return a;
    }
};

// Also the sign by which collectFlashKeys recognises a failed line, so both failure returns of
// flashKeyLine must begin with it.
const QString kFailure = QStringLiteral("分析失败，打开地址手动查看－");
const QString kCrLf = QStringLiteral("\r\n");

std::optional<AlbumAddress> parseAlbumAddress(const AlbumMarks &m, const QString &address)
{
    const qsizetype aid = address.indexOf(m.albumId);
    const qsizetype album = address.indexOf(m.addressBase);
    // Both markers are required. Without this test a missing addressBase would reach left(-1),
    // which returns the whole address as the base.
    if (aid < 0 || album < 0)
        return std::nullopt;
    AlbumAddress result;
    // With the default markers "x/album-aid-7.html" gives the base "x/" and the album id "7".
    result.base = address.left(album);
    result.albumId = idAfter(address, m.albumId, m.htmlSuffix);
    return result;
}

QString listPageAddress(const AlbumMarks &m, const AlbumAddress &album, qint64 page)
{
    // Base "x/", album id "7" and page 2 give "x/album-p-2_aid-7.html" with the default markers.
    return album.base + m.pageBefore + QString::number(page) + m.pageAfter + album.albumId + m.htmlSuffix;
}

// The flash key runs from the 56 base address and keyStart to the first keyEnd.
CheckedCut keyCut(const QString &base56, const QString &keyStart, const QString &keyEnd)
{
    return CheckedCut(base56 + keyStart, int(base56.size()), keyEnd);
}

QString flashKeyLine(webreq::Fetcher &fetcher, const QString &part, const CheckedCut &key)
{
    const auto address = entryAddress(part);
    if (!address) {
        // No address to open: the line itself, without the LF of the break before it.
        const QString line = part.startsWith(u'\n') ? part.sliced(1) : part;
        return kFailure + line + kCrLf;
    }
    const QString page = fetchAsDocument(fetcher, *address);
    if (const auto cut = key.in(page)) {
        QString line;
        line.reserve(cut->size() + kCrLf.size());
        line.append(*cut).append(kCrLf);
        return line;
    }
    return kFailure + *address + kCrLf;
}

}  // namespace

std::optional<AlbumAddress> parseAlbumAddress(const QString &address)
{
    // This overload suits a single question about an address. Within a run the one taking
    // AlbumMarks is used, so that all steps work with the same values.
    return parseAlbumAddress(AlbumMarks::load(), address);
}

QString listPageAddress(const AlbumAddress &album, qint64 page)
{
    return listPageAddress(AlbumMarks::load(), album, page);
}

qint64 pageCount(qint64 total)
{
    // At 25 entries a page, 50 videos give 2 pages and 51 give 3; a total of 0 still gives 1.
    return listPages(total, AlbumMarks::load().perPage);
}

AlbumResult collectAlbum(webreq::Fetcher &fetcher, const QString &albumAddress, bool reverse)
{
    AlbumResult result;
    const AlbumMarks m = AlbumMarks::load();
    const auto album = parseAlbumAddress(m, albumAddress);
    if (!album) {
        result.messages.add(QStringLiteral("专辑地址不对：地址里没有“%1”和“%2”。").arg(m.addressBase, m.albumId));
        return result;
    }
    const QString page1Address = listPageAddress(m, *album, 1);
    const QString page1 = fetchCodePage936(fetcher, page1Address);
    if (page1.isEmpty()) {
        result.messages.add(QStringLiteral("打不开专辑的第一页：") + page1Address);
        return result;
    }
    const auto totalText = extractChecked(page1, m.totalStart, int(m.totalStart.size()), m.totalEnd);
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

    const QStringList addresses = pageAddresses(listPages(count.value, m.perPage),
                                                [&](qint64 page) { return listPageAddress(m, *album, page); });
    // A list page that cannot be fetched reads as a page without entries, as it
    // always did; the run goes on, but the outcome says a page is missing.
    webreq::FailureCount pages(fetcher);
    pages.expect(addresses);

    // Reverse order collects the lines of each page and puts the pages together
    // last first, which equals putting every line in front but stays linear.
    QStringList reversedLines;
    QString forward;
    const QStringMatcher entryStart(m.entryStart);
    const CheckedCut linkCut(m.linkStart, int(m.linkStart.size()), m.linkEnd);
    const CheckedCut titleCut(m.titleStart, int(m.titleStart.size()), m.titleEnd);
    for (const QString &address : addresses) {
        const QString text = fetchCodePage936(pages, address);
        const QStringView page(text);
        qsizetype at = entryStart.indexIn(page);
        while (at >= 0) {
            const qsizetype from = at + m.entryStart.size();
            const qsizetype next = entryStart.indexIn(page, from);
            const QStringView entry = next < 0 ? page.sliced(from) : page.sliced(from, next - from);
            at = next;
            const auto link = linkCut.in(entry);
            const auto title = titleCut.in(entry);
            if (!link || !title)
                continue;
            auto appendLine
                = [&](QString &to) { to.append(*title).append(u'$').append(album->base).append(*link).append(kCrLf); };
            if (reverse) {
                QString line;
                line.reserve(title->size() + 1 + album->base.size() + link->size() + kCrLf.size());
                appendLine(line);
                reversedLines.append(line);
            } else {
                appendLine(forward);
            }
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
    result.outcome = pages.failures() > 0 ? collect::Outcome::BrokeOff : collect::Outcome::Done;
    result.countCaption = QStringLiteral("共抓取到") + total + QStringLiteral("个视频");
    result.episodeLines = forward;
    return result;
}

QString flashKeyLine(webreq::Fetcher &fetcher, const QString &part, const QString &base56)
{
    const settingsfile::Markers m = keyMarkers().load();
    return flashKeyLine(fetcher, part, keyCut(base56, m.text(u"keyStart"), m.text(u"keyEnd")));
}

KeysResult collectFlashKeys(webreq::Fetcher &fetcher, const QString &episodeLines, const QString &base56, Host &host)
{
    KeysResult result;
    const settingsfile::Markers m = keyMarkers().load();
    const CheckedCut key = keyCut(base56, m.text(u"keyStart"), m.text(u"keyEnd"));
    const QStringList parts = lineEntries(episodeLines);
    if (parts.isEmpty())
        return result;  // the bar keeps its state: its maximum must stay above 0
    QStringList addresses;
    for (const QString &part : parts)
        if (const auto address = entryAddress(part))
            addresses.append(*address);
    fetcher.expect(addresses);
    host.started(int(parts.size()));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString line = flashKeyLine(fetcher, parts[i], key);
        if (line.startsWith(kFailure))
            result.outcome = collect::Outcome::DoneWithFailures;
        result.keyLines += line;
        host.lineDone(int(i + 1), line);
    }
    return result;
}

}  // namespace clipharvest::site56
