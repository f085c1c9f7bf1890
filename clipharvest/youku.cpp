#include "clipharvest/youku.h"

#include "clipharvest/cutting.h"
#include "clipharvest/fetch.h"

#include <algorithm>

namespace clipharvest::youku {

namespace {
// Addresses and markers in the order the steps use them.
const QString listPath = QStringLiteral("playlist_show/id_");
const QString htmlSuffix = QStringLiteral(".html");
const QString pagePart = QStringLiteral("_orderby_9_page_");
const QString countStart = QStringLiteral("<li class=\"video\">");
constexpr int countOffset = 21;
const QString countEnd = QStringLiteral("<li class=\"play\">");
const QString countStop = QStringLiteral("</li>");
const QString listItem = QStringLiteral("class=\"plists\">");
const QString addressStart = QStringLiteral("<a href=\"");
const QString addressEnd = QStringLiteral("\" target=");
const QString titleStart = QStringLiteral("title=\"");
const QString titleEnd = QStringLiteral("\"><img");
constexpr int videosPerPage = 40;
const QString countBefore = QStringLiteral("共抓取到");
const QString countAfter = QStringLiteral("个视频");

// "生成"
const QString autoPlay = QStringLiteral("isAutoPlay");
const QString idsStart = QStringLiteral("VideoIDS\",");
constexpr int idsOffset = 10;
const QString idsEnd = QStringLiteral("fo.addVariable(\"isAutoPlay");
const QString idStop = QStringLiteral(");");
const QString failureLine = QStringLiteral("分析失败，打开地址手动查看－");
// "快速生成"
const QString sidStart = QStringLiteral("sid/");
const QString sidEnd = QStringLiteral("/v.swf");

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
    return base + listPath;
}

bool hasListPrefix(const QString &address, const QString &base)
{
    return address.contains(listPrefix(base));
}

QString playlistId(const QString &address, const QString &base)
{
    return idAfter(address, listPrefix(base), htmlSuffix);
}

QString listPageAddress(const QString &base, const QString &id, qint64 page)
{
    return listPrefix(base) + id + pagePart + QString::number(page) + htmlSuffix;
}

qint64 pageCount(qint64 videos)
{
    return listPages(videos, videosPerPage);
}

QString noListPrefixMessage(const QString &base)
{
    return QStringLiteral("地址中没有“%1”，无法得到专辑编号。").arg(listPrefix(base));
}

QStringList itemLines(const QString &page)
{
    QStringList lines;
    const QStringList parts = page.split(listItem);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString &item = parts.at(i);
        const auto address = cutChecked(item, addressStart, int(addressStart.size()), addressEnd);
        const auto title = cutChecked(item, titleStart, int(titleStart.size()), titleEnd);
        if (!address || !title)
            continue;
        lines.append(*title + u'$' + *address + crlf);
    }
    return lines;
}

ListResult collectList(webreq::Fetcher &fetcher, const QString &address, bool reverse, const QString &base)
{
    ListResult out;
    if (!hasListPrefix(address, base)) {
        out.messages.add(noListPrefixMessage(base));
        return out;
    }
    const QString id = playlistId(address, base);

    const QString first = Geturl1(fetcher, listPageAddress(base, id, 1));
    const auto countCut = cutChecked(first, countStart, countOffset, countEnd);
    if (!countCut) {
        out.messages.add(QStringLiteral("第1页中找不到视频数，无法得到页数：") + listPageAddress(base, id, 1));
        return out;
    }
    QString countText = trimSpaces(*countCut);
    const qsizetype stop = countText.indexOf(countStop);
    if (stop >= 0)
        countText.truncate(stop);
    const Count count = readCount(countText.trimmed(), kMostVideos);
    if (count.kind != Count::Number) {
        out.messages.add(QStringLiteral("第1页上的视频数不是有效的数字：") + countText);
        return out;
    }

    const QStringList addresses =
        pageAddresses(pageCount(count.value), [&](qint64 page) { return listPageAddress(base, id, page); });
    fetcher.expect(addresses);
    QStringList lines;
    for (const QString &page : addresses)
        lines += itemLines(Geturl1(fetcher, page));
    if (reverse)
        std::reverse(lines.begin(), lines.end());

    out.outcome = webreq::Outcome::Done;
    out.episodeLines = lines.join(QString());
    out.countCaption = countBefore + countText + countAfter;
    return out;
}

QString generateLine(webreq::Fetcher &fetcher, const QString &entry)
{
    const auto address = entryAddress(entry);
    if (!address)
        return failureLine + entryText(entry) + crlf;
    const QString page = inetOpenUrl(fetcher, *address);
    // Whichever step fails (no page, no "isAutoPlay", no identifier markers), the
    // line names the page to open by hand, and nothing else.
    const auto ids = page.contains(autoPlay) ? cutChecked(page, idsStart, idsOffset, idsEnd) : std::nullopt;
    if (!ids)
        return failureLine + *address + crlf;
    QString id = *ids;
    const qsizetype stop = id.indexOf(idStop);
    if (stop >= 0)
        id.truncate(stop);
    return id + crlf;
}

QString quickGenerateLine(const QString &entry)
{
    const qsizetype at = entry.indexOf(sidStart);
    if (at < 0) {
        // Not a player address: keep what the entry holds rather than drop it.
        return entryAddress(entry).value_or(entryText(entry)) + crlf;
    }
    const qsizetype from = at + sidStart.size();
    qsizetype end = entry.size();
    const qsizetype nextSid = entry.indexOf(sidStart, from);
    if (nextSid >= 0)
        end = nextSid;
    const qsizetype swf = entry.indexOf(sidEnd, from);
    if (swf >= 0)
        end = std::min(end, swf);
    return entry.mid(from, end - from) + crlf;
}

namespace {

GenerateResult run(const QString &episodeLines, const std::function<QString(const QString &)> &perEntry,
                   const Progress &progress)
{
    GenerateResult result;
    const QStringList entries = lineEntries(episodeLines);
    if (entries.isEmpty())
        return result;  // the bar keeps its state: its maximum must stay above 0
    if (progress.started)
        progress.started(int(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString line = perEntry(entries.at(i));
        if (line.startsWith(failureLine))
            result.outcome = webreq::Outcome::DoneWithFailures;
        result.identifierLines += line;
        if (progress.lineDone)
            progress.lineDone(int(i + 1), line);
    }
    return result;
}

}  // namespace

GenerateResult generate(webreq::Fetcher &fetcher, const QString &episodeLines, const Progress &progress)
{
    QStringList addresses;
    for (const QString &entry : lineEntries(episodeLines))
        if (const auto address = entryAddress(entry))
            addresses.append(*address);
    fetcher.expect(addresses);
    return run(episodeLines, [&fetcher](const QString &entry) { return generateLine(fetcher, entry); }, progress);
}

GenerateResult quickGenerate(const QString &episodeLines, const Progress &progress)
{
    return run(episodeLines, quickGenerateLine, progress);
}

QString countCaption(int done)
{
    return QString::number(done) + QStringLiteral("个!");
}

}  // namespace clipharvest::youku
