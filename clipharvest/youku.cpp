/*
 * Collects a play list into "title$address" lines and turns such lines into identifier lines.
 * collectList() reads the video count from page 1, works out the page addresses from it and cuts
 * the entries from each page. generate() then fetches the page of each entry for its identifiers,
 * while quickGenerate() cuts them from the entry text and fetches nothing. The strings that steer
 * the cuts come from three marker tables; a run loads its table once and passes the values down,
 * so all its entries are cut alike, whereas the small public helpers load the table at each call.
 */
#include "clipharvest/youku.h"

#include "clipharvest/cutting.h"
#include "clipharvest/fetch.h"

#include <algorithm>
#include <limits>

namespace clipharvest::youku {

using settingsfile::MarkerKind;

// The set is built at the first call and lives until the program ends, so the reference stays
// valid. ListMarks::load() asks for these keys by the same spelling; a key renamed here has to be
// renamed there too.
const settingsfile::MarkerSet &listMarkers()
{
    // In the order the steps use them.
    static const settingsfile::MarkerSet set(
        QStringLiteral("clipharvest"), QStringLiteral("youku"),
        {
            // The typed address: the play-list id follows the base and listPath, up to the
            // next one, without any htmlSuffix. A list page: base, listPath, the id,
            // pagePart, the page number, htmlSuffix.
            {QStringLiteral("listPath"), QStringLiteral("playlist_show/id_"), MarkerKind::Text},
            {QStringLiteral("htmlSuffix"), QStringLiteral(".html"), MarkerKind::Text},
            {QStringLiteral("pagePart"), QStringLiteral("_orderby_9_page_"), MarkerKind::Text},
            {QStringLiteral("countStart"), QStringLiteral("<li class=\"video\">"), MarkerKind::Text},
            // Where the count begins: this many characters after the end of countStart.
            {QStringLiteral("countBeyond"), QStringLiteral("3"), MarkerKind::Beyond},
            {QStringLiteral("countEnd"), QStringLiteral("<li class=\"play\">"), MarkerKind::Text},
            {QStringLiteral("countStop"), QStringLiteral("</li>"), MarkerKind::Text},
            {QStringLiteral("perPage"), QStringLiteral("40"), MarkerKind::Number},
            {QStringLiteral("listItem"), QStringLiteral("class=\"plists\">"), MarkerKind::Text},
            {QStringLiteral("addressStart"), QStringLiteral("<a href=\""), MarkerKind::Text},
            {QStringLiteral("addressEnd"), QStringLiteral("\" target="), MarkerKind::Text},
            {QStringLiteral("titleStart"), QStringLiteral("title=\""), MarkerKind::Text},
            {QStringLiteral("titleEnd"), QStringLiteral("\"><img"), MarkerKind::Text},
        });
    return set;
}

// idsStart and idsEnd bound a wide cut, which generateLine() then shortens at the first idStop.
const settingsfile::MarkerSet &generateMarkers()
{
    static const settingsfile::MarkerSet set(
        QStringLiteral("clipharvest"), QStringLiteral("youkugenerate"),
        {
            // A page without autoPlay has no identifiers.
            {QStringLiteral("autoPlay"), QStringLiteral("isAutoPlay"), MarkerKind::Text},
            {QStringLiteral("idsStart"), QStringLiteral("VideoIDS\","), MarkerKind::Text},
            // Where the identifiers begin: this many characters after the end of idsStart.
            {QStringLiteral("idsBeyond"), QStringLiteral("0"), MarkerKind::Beyond},
            {QStringLiteral("idsEnd"), QStringLiteral("fo.addVariable(\"isAutoPlay"), MarkerKind::Text},
            {QStringLiteral("idStop"), QStringLiteral(");"), MarkerKind::Text},
        });
    return set;
}

const settingsfile::MarkerSet &quickMarkers()
{
    // Cut from the episode lines themselves, one line at a time: no line breaks.
    static const settingsfile::MarkerSet set(QStringLiteral("clipharvest"), QStringLiteral("youkuquick"),
                                             {
                                                 {QStringLiteral("sidStart"), QStringLiteral("sid/"), MarkerKind::Line},
                                                 {QStringLiteral("sidEnd"), QStringLiteral("/v.swf"), MarkerKind::Line},
                                             });
    return set;
}

namespace {

// One run's values of the list table.
struct ListMarks {
    QString listPath, htmlSuffix, pagePart, countStart;
    // With the default markers this is 18 + 3 = 21: the length of countStart plus countBeyond.
    int countOffset = 0;  // from the start of countStart, as the cut counts
    QString countEnd, countStop;
    qint64 perPage = 0;
    QString listItem, addressStart, addressEnd, titleStart, titleEnd;

    // Takes a snapshot of the table, so a setting changed later does not reach a run that already
    // holds its ListMarks.
    static ListMarks load()
    {
        const settingsfile::Markers m = listMarkers().load();
        ListMarks k;
        k.listPath = m.text(u"listPath");
        k.htmlSuffix = m.text(u"htmlSuffix");
        k.pagePart = m.text(u"pagePart");
        k.countStart = m.text(u"countStart");
        // The sum is capped at the largest int before the cast; a huge countBeyond could otherwise
        // come out as a negative offset.
        k.countOffset
            = int(std::min<qint64>(k.countStart.size() + m.number(u"countBeyond"), std::numeric_limits<int>::max()));
        k.countEnd = m.text(u"countEnd");
        k.countStop = m.text(u"countStop");
        k.perPage = m.number(u"perPage");
        k.listItem = m.text(u"listItem");
        k.addressStart = m.text(u"addressStart");
        k.addressEnd = m.text(u"addressEnd");
        k.titleStart = m.text(u"titleStart");
        k.titleEnd = m.text(u"titleEnd");
        return k;
    }
    QString prefix(const QString &base) const { return base + listPath; }
    // With the default markers, id 123 and page 2 give base +
    // "playlist_show/id_123_orderby_9_page_2.html".
    QString pageAddress(const QString &base, const QString &id, qint64 page) const
    {
        return prefix(base) + id + pagePart + QString::number(page) + htmlSuffix;
    }
};

struct GenerateMarks {
    QString autoPlay, idsStart;
    // With the default markers this is 10 + 0, so the cut begins right behind the comma of
    // idsStart.
    int idsOffset = 0;  // from the start of idsStart, as the cut counts
    QString idsEnd, idStop;

    static GenerateMarks load()
    {
        const settingsfile::Markers m = generateMarkers().load();
        GenerateMarks k;
        k.autoPlay = m.text(u"autoPlay");
        k.idsStart = m.text(u"idsStart");
        k.idsOffset
            = int(std::min<qint64>(k.idsStart.size() + m.number(u"idsBeyond"), std::numeric_limits<int>::max()));
        k.idsEnd = m.text(u"idsEnd");
        k.idStop = m.text(u"idStop");
        return k;
    }
};

const QString countBefore = QStringLiteral("共抓取到");
const QString countAfter = QStringLiteral("个视频");
// run() recognises a failed entry by this prefix alone, so each failure path of generateLine() has
// to begin its line with it.
const QString failureLine = QStringLiteral("分析失败，打开地址手动查看－");

const QString crlf = QStringLiteral("\r\n");

// An entry as it stands in a failure line: without the line feed of the line break
// in front of it, which would split the line in two.
QString entryText(const QString &entry)
{
    QString s = entry;
    s.remove(u'\n');
    return s;
}
}  // namespace

QString listPrefix(const QString &base)
{
    return ListMarks::load().prefix(base);
}

// The prefix may stand anywhere in the address, not just at its start, and letter case counts.
bool hasListPrefix(const QString &address, const QString &base)
{
    return address.contains(listPrefix(base));
}

QString playlistId(const QString &address, const QString &base)
{
    return idAfter(address, listPrefix(base), ListMarks::load().htmlSuffix);
}

QString listPageAddress(const QString &base, const QString &id, qint64 page)
{
    return ListMarks::load().pageAddress(base, id, page);
}

qint64 pageCount(qint64 videos)
{
    return listPages(videos, ListMarks::load().perPage);
}

// Takes the finished prefix, so that collectList() can name the one from its own loaded markers
// instead of reading the table again.
QString missingPrefixMessage(const QString &prefix)
{
    return QStringLiteral("地址中没有“%1”，无法得到专辑编号。").arg(prefix);
}

QString noListPrefixMessage(const QString &base)
{
    return missingPrefixMessage(listPrefix(base));
}

namespace {

QStringList itemLines(const ListMarks &m, const QString &page)
{
    QStringList lines;
    const QStringList parts = page.split(m.listItem);
    // The part at index 0 is what precedes the first listItem, so it is passed over. A page
    // without the marker splits into that one part and gives no lines.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString &item = parts.at(i);
        // The marker's own length as offset makes the cut begin directly behind the marker.
        const auto address = extractChecked(item, m.addressStart, int(m.addressStart.size()), m.addressEnd);
        const auto title = extractChecked(item, m.titleStart, int(m.titleStart.size()), m.titleEnd);
        // An entry lacking either half is dropped whole, so the result can hold fewer lines than
        // the page has items.
        if (!address || !title)
            continue;
        lines.append(*title + u'$' + *address + crlf);
    }
    return lines;
}

}  // namespace

QStringList itemLines(const QString &page)
{
    return itemLines(ListMarks::load(), page);
}

// Both the missing prefix and an unusable count end the run early, with one message added and the
// other fields of the result left at their defaults.
ListResult collectList(webreq::Fetcher &fetcher, const QString &address, bool reverse, const QString &base)
{
    ListResult out;
    const ListMarks m = ListMarks::load();
    if (!address.contains(m.prefix(base))) {
        out.messages.add(missingPrefixMessage(m.prefix(base)));
        return out;
    }
    const QString id = idAfter(address, m.prefix(base), m.htmlSuffix);

    // This request goes to the fetcher directly, before the failure counter below exists, so
    // pages.failures() does not include it.
    const QString first = fetchUtf8(fetcher, m.pageAddress(base, id, 1));
    const auto countCut = extractChecked(first, m.countStart, m.countOffset, m.countEnd);
    if (!countCut) {
        out.messages.add(QStringLiteral("第1页中找不到视频数，无法得到页数：") + m.pageAddress(base, id, 1));
        return out;
    }
    QString countText = trimSpaces(*countCut);
    // The cut reaches as far as countEnd and may take in markup; "85</li> more" is shortened to
    // "85". Without countStop the whole cut is tried as the number.
    const qsizetype stop = countText.indexOf(m.countStop);
    if (stop >= 0)
        countText.truncate(stop);
    // Text cut off at countStop may still end in white space, such as a line break before "</li>",
    // hence the second trim.
    const Count count = readCount(countText.trimmed(), kMostVideos);
    if (count.kind != Count::Number) {
        out.messages.add(QStringLiteral("第1页上的视频数不是有效的数字：") + countText);
        return out;
    }

    const QStringList addresses
        = pageAddresses(listPages(count.value, m.perPage), [&](qint64 page) { return m.pageAddress(base, id, page); });
    // A list page that cannot be fetched reads as a page without entries, as it
    // always did; the run goes on, but the outcome says a page is missing.
    webreq::FailureCount pages(fetcher);
    // The full address list is handed over before the first fetch, in the order the loop requests
    // the pages.
    pages.expect(addresses);
    QStringList lines;
    for (const QString &page : addresses)
        lines += itemLines(m, fetchUtf8(pages, page));
    // Each element is one complete line with its line break, so reversing the list keeps the lines
    // intact. It has to wait until all pages are in: pages holding A, B and C, D give D, C, B, A.
    if (reverse)
        std::reverse(lines.begin(), lines.end());

    // Read after the loop, when all requests have been made. A run marked BrokeOff still delivers
    // the lines of the pages that did arrive.
    out.outcome = pages.failures() > 0 ? collect::Outcome::BrokeOff : collect::Outcome::Done;
    out.episodeLines = lines.join(QString());
    // The caption repeats the count stated on page 1, not lines.size(); dropped entries or missing
    // pages make the two differ.
    out.countCaption = countBefore + countText + countAfter;
    return out;
}

namespace {

QString generateLine(const GenerateMarks &m, webreq::Fetcher &fetcher, const QString &entry)
{
    // Without an address there is nothing to fetch, so the failure line carries the entry's own
    // text instead.
    const auto address = entryAddress(entry);
    if (!address)
        return failureLine + entryText(entry) + crlf;
    const QString page = fetchAsDocument(fetcher, *address);
    // Whichever step fails (no page, no "isAutoPlay", no identifier markers), the
    // line names the page to open by hand, and nothing else.
    const auto ids = page.contains(m.autoPlay) ? extractChecked(page, m.idsStart, m.idsOffset, m.idsEnd) : std::nullopt;
    if (!ids)
        return failureLine + *address + crlf;
    QString id = *ids;
    // A cut of "abc); xyz" becomes "abc"; one without idStop is kept whole.
    const qsizetype stop = id.indexOf(m.idStop);
    if (stop >= 0)
        id.truncate(stop);
    return id + crlf;
}

// Cuts from behind the first sidStart to the nearest of the next sidStart, the next sidEnd and the
// end of the entry. With the default markers "sid/abc/v.swf" has from = 4 and end = 7, giving
// "abc".
QString quickGenerateLine(const QString &sidStart, const QString &sidEnd, const QString &entry)
{
    const qsizetype at = entry.indexOf(sidStart);
    if (at < 0) {
        // Not a player address: keep what the entry holds rather than drop it.
        return entryAddress(entry).value_or(entryText(entry)) + crlf;
    }
    const qsizetype from = at + sidStart.size();
    qsizetype end = entry.size();
    // Both searches start at from, so end cannot fall before it; "sid//v.swf" gives an empty
    // identifier. In "sid/abc/sid/def/v.swf" the second "sid/" at 8 comes before "/v.swf" at 15,
    // and the result is "abc/".
    const qsizetype nextSid = entry.indexOf(sidStart, from);
    if (nextSid >= 0)
        end = nextSid;
    const qsizetype swf = entry.indexOf(sidEnd, from);
    if (swf >= 0)
        end = std::min(end, swf);
    return entry.mid(from, end - from) + crlf;
}

}  // namespace

QString generateLine(webreq::Fetcher &fetcher, const QString &entry)
{
    return generateLine(GenerateMarks::load(), fetcher, entry);
}

QString quickGenerateLine(const QString &entry)
{
    const settingsfile::Markers m = quickMarkers().load();
    return quickGenerateLine(m.text(u"sidStart"), m.text(u"sidEnd"), entry);
}

namespace {

// The loop shared by both generators. The host hears started() once with the total, then
// lineDone() after each entry, in entry order.
GenerateResult run(const QString &episodeLines, const std::function<QString(const QString &)> &perEntry, Host &host)
{
    GenerateResult result;
    const QStringList entries = lineEntries(episodeLines);
    if (entries.isEmpty())
        return result;  // the bar keeps its state: its maximum must stay above 0
    host.started(int(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString line = perEntry(entries.at(i));
        // One failed entry is enough to set the outcome, and later successes do not reset it; the
        // loop carries on and keeps the failure line in the result.
        if (line.startsWith(failureLine))
            result.outcome = collect::Outcome::DoneWithFailures;
        result.identifierLines += line;
        // Counted from 1, so the last call passes the same number that started() announced.
        host.lineDone(int(i + 1), line);
    }
    return result;
}

}  // namespace

// Gathers the addresses with the same entryAddress() that generateLine() uses, so the list matches
// the pages requested later. Entries without an address are left out, since nothing is fetched for
// them.
GenerateResult generate(webreq::Fetcher &fetcher, const QString &episodeLines, Host &host)
{
    QStringList addresses;
    for (const QString &entry : lineEntries(episodeLines))
        if (const auto address = entryAddress(entry))
            addresses.append(*address);
    const GenerateMarks m = GenerateMarks::load();
    fetcher.expect(addresses);
    // run() calls the lambda only before it returns, so the locals captured by reference are still
    // alive.
    return run(
        episodeLines, [&](const QString &entry) { return generateLine(m, fetcher, entry); }, host);
}

GenerateResult quickGenerate(const QString &episodeLines, Host &host)
{
    // Loaded once here rather than through the public quickGenerateLine(), which would read the
    // table again for each entry.
    const settingsfile::Markers m = quickMarkers().load();
    const QString sidStart = m.text(u"sidStart");
    const QString sidEnd = m.text(u"sidEnd");
    return run(
        episodeLines, [&](const QString &entry) { return quickGenerateLine(sidStart, sidEnd, entry); }, host);
}

QString countCaption(int done)
{
    return QString::number(done) + QStringLiteral("个!");
}

}  // namespace clipharvest::youku
