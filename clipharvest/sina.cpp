#include "clipharvest/sina.h"

#include "clipharvest/cutting.h"
#include "clipharvest/fetch.h"

#include <QStringList>

#include <algorithm>

namespace clipharvest::sina {

using settingsfile::MarkerKind;

const settingsfile::MarkerSet &markers()
{
    // In the order the steps use them.
    static const settingsfile::MarkerSet set(
        QStringLiteral("clipharvest"), QStringLiteral("sina"),
        {
            // The typed address: the album id follows albumMark up to htmlSuffix.
            {QStringLiteral("albumMark"), QStringLiteral("/a/"), MarkerKind::Text},
            {QStringLiteral("htmlSuffix"), QStringLiteral(".html"), MarkerKind::Text},
            {QStringLiteral("countStart"), QStringLiteral("[共"), MarkerKind::Text},
            {QStringLiteral("countEnd"), QStringLiteral("个视频]"), MarkerKind::Text},
            {QStringLiteral("perPage"), QStringLiteral("16"), MarkerKind::Number},
            // A listing page: base, pageBefore, the id, pageMiddle, the page number, pageAfter.
            {QStringLiteral("pageBefore"), QStringLiteral("a/"), MarkerKind::Text},
            {QStringLiteral("pageMiddle"), QStringLiteral("/"), MarkerKind::Text},
            {QStringLiteral("pageAfter"), QStringLiteral("/1.html"), MarkerKind::Text},
            {QStringLiteral("entryEnd"), QStringLiteral("pic="), MarkerKind::Text},
            {QStringLiteral("idStart"), QStringLiteral("playlist\" vid=\""), MarkerKind::Text},
            {QStringLiteral("idEnd"), QStringLiteral("\" author="), MarkerKind::Text},
            {QStringLiteral("ownerJoin"), QStringLiteral("\" uid=\""), MarkerKind::Text},
            {QStringLiteral("ownerJoinWith"), QStringLiteral("&uid="), MarkerKind::Text},
            {QStringLiteral("titleStart"), QStringLiteral("title=\""), MarkerKind::Text},
            // The characters between the title and the end of the entry (a quote and a space).
            {QStringLiteral("afterTitle"), QStringLiteral("2"), MarkerKind::Number},
        });
    return set;
}

namespace {

// One run's values of the table.
struct Marks {
    QString albumMark, htmlSuffix, countStart, countEnd;
    qint64 perPage = 0;
    QString pageBefore, pageMiddle, pageAfter, entryEnd, idStart, idEnd, ownerJoin, ownerJoinWith, titleStart;
    qint64 afterTitle = 0;

    static Marks load()
    {
        const settingsfile::Markers m = markers().load();
        Marks k;
        k.albumMark = m.text(u"albumMark");
        k.htmlSuffix = m.text(u"htmlSuffix");
        k.countStart = m.text(u"countStart");
        k.countEnd = m.text(u"countEnd");
        k.perPage = m.number(u"perPage");
        k.pageBefore = m.text(u"pageBefore");
        k.pageMiddle = m.text(u"pageMiddle");
        k.pageAfter = m.text(u"pageAfter");
        k.entryEnd = m.text(u"entryEnd");
        k.idStart = m.text(u"idStart");
        k.idEnd = m.text(u"idEnd");
        k.ownerJoin = m.text(u"ownerJoin");
        k.ownerJoinWith = m.text(u"ownerJoinWith");
        k.titleStart = m.text(u"titleStart");
        k.afterTitle = m.number(u"afterTitle");
        return k;
    }
};

const QString crlf = QStringLiteral("\r\n");

QString listingAddress(const Marks &m, const QString &base, const QString &id, qint64 page)
{
    return base + m.pageBefore + id + m.pageMiddle + QString::number(page) + m.pageAfter;
}

Entry readEntry(const Marks &m, const QString &entry)
{
    Entry e;
    e.id = extract(entry, m.idStart, int(m.idStart.size()), m.idEnd, 0);
    e.id.replace(m.ownerJoin, m.ownerJoinWith);
    // The title runs from after the last title marker to the end of the entry less
    // the afterTitle characters before the entry's end marker (with the marker
    // missing, from where it would end had it stood just before the entry). Too
    // short an entry has an empty title.
    const qsizetype from = entry.lastIndexOf(m.titleStart) + m.titleStart.size();
    const qsizetype length = entry.size() - from - m.afterTitle;
    if (length > 0)
        e.title = entry.mid(from, length);
    return e;
}

}  // namespace

QString albumId(const QString &address)
{
    const Marks m = Marks::load();
    return idAfter(address, m.albumMark, m.htmlSuffix);
}

qint64 pageCount(qint64 videos)
{
    return listPages(videos, Marks::load().perPage);
}

QString listingAddress(const QString &base, const QString &id, qint64 page)
{
    return listingAddress(Marks::load(), base, id, page);
}

Entry readEntry(const QString &entry)
{
    return readEntry(Marks::load(), entry);
}

Result collect(webreq::Fetcher &fetcher, const QString &albumAddress, bool reverse, const QString &base)
{
    Result out;
    const Marks m = Marks::load();
    if (!albumAddress.contains(m.albumMark)) {
        // The messages quote the markers in force ("/a/", "[共" and "个视频]" by default).
        out.messages.add(QStringLiteral("专辑地址中没有“%1”，无法得到专辑编号。").arg(m.albumMark));
        return out;
    }
    const QString id = idAfter(albumAddress, m.albumMark, m.htmlSuffix);
    const QString album = fetchCodePage936(fetcher, albumAddress);
    if (album.isEmpty()) {
        out.messages.add(QStringLiteral("无法打开专辑页面：") + albumAddress);
        return out;
    }
    const auto countCut = extractChecked(album, m.countStart, int(m.countStart.size()), m.countEnd);
    if (!countCut) {
        out.messages.add(QStringLiteral("专辑页面中找不到视频数（“%1”……“%2”）。").arg(m.countStart, m.countEnd));
        return out;
    }
    const QString countText = countCut->trimmed();
    const Count count = readCount(countText, kMostVideos);
    if (count.kind != Count::Number) {
        out.messages.add(QStringLiteral("专辑页面上的视频数不是有效的数字：") + countText);
        return out;
    }

    const QStringList addresses = pageAddresses(listPages(count.value, m.perPage),
                                                [&](qint64 page) { return listingAddress(m, base, id, page); });
    // A list page that cannot be fetched reads as a page without entries, as it
    // always did; the run goes on, but the outcome says a page is missing.
    webreq::FailureCount pages(fetcher);
    pages.expect(addresses);

    QStringList episodes;
    QStringList identifiers;
    for (const QString &address : addresses) {
        const QStringList parts = fetchAsDocument(pages, address).split(m.entryEnd);
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            const Entry e = readEntry(m, parts.at(i));
            identifiers.append(e.id + crlf);
            episodes.append(e.title + u'$' + e.id + crlf);
        }
    }

    out.outcome = pages.failures() > 0 ? collect::Outcome::BrokeOff : collect::Outcome::Done;
    if (reverse) {
        std::reverse(episodes.begin(), episodes.end());
        std::reverse(identifiers.begin(), identifiers.end());
    }
    out.episodeLines = episodes.join(QString());
    out.identifierLines = identifiers.join(QString());
    return out;
}

}  // namespace clipharvest::sina
