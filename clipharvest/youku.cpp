#include "youku.h"

#include "cutting.h"
#include "fetch.h"

#include <algorithm>

namespace youku {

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
// A count beyond this is no play list's: taking it would mean fetching for hours.
constexpr int mostVideos = 1000000;
const QString countBefore = QStringLiteral("共抓取到");
const QString countAfter = QStringLiteral("个视频");

// "生成"
const QString entryCut = QStringLiteral("#");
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

QString trimSpaces(const QString &s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s.at(b) == u' ')
        ++b;
    while (e > b && s.at(e - 1) == u' ')
        --e;
    return s.mid(b, e - b);
}

// True when cut() of these markers has a real extract: both markers present and the
// end marker not before the extract's start.
bool cuttable(const QString &text, const QString &startMark, int startOffset, const QString &endMark)
{
    const qsizetype a = text.indexOf(startMark);
    const qsizetype b = text.indexOf(endMark);
    return a >= 0 && b >= 0 && b >= a + startOffset;
}

// The part of an entry between its first and second "$" (to the end with one "$").
QString addressPart(const QString &entry)
{
    const qsizetype first = entry.indexOf(u'$');
    if (first < 0)
        return QString();
    const qsizetype second = entry.indexOf(u'$', first + 1);
    return entry.mid(first + 1, second < 0 ? -1 : second - first - 1);
}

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
    const QString prefix = listPrefix(base);
    const qsizetype at = address.indexOf(prefix);
    if (at < 0)
        return QString();
    const qsizetype from = at + prefix.size();
    const qsizetype next = address.indexOf(prefix, from);
    QString id = address.mid(from, next < 0 ? -1 : next - from);
    id.remove(htmlSuffix);
    return id;
}

QString listPageAddress(const QString &base, const QString &id, int page)
{
    return listPrefix(base) + id + pagePart + QString::number(page) + htmlSuffix;
}

int pageCount(int videos)
{
    if (videos <= videosPerPage)
        return 1;
    return videos / videosPerPage + (videos % videosPerPage ? 1 : 0);
}

QStringList itemLines(const QString &page)
{
    QStringList lines;
    const QStringList parts = page.split(listItem);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString &item = parts.at(i);
        if (!cuttable(item, addressStart, int(addressStart.size()), addressEnd)
            || !cuttable(item, titleStart, int(titleStart.size()), titleEnd))
            continue;
        const QString address = cut(item, addressStart, int(addressStart.size()), addressEnd, 0);
        const QString title = cut(item, titleStart, int(titleStart.size()), titleEnd, 0);
        lines.append(title + u'$' + address + crlf);
    }
    return lines;
}

ListResult collectList(const ListInput &in)
{
    ListResult out;
    if (!hasListPrefix(in.address, in.base)) {
        out.message = QStringLiteral("地址中没有“%1”，无法得到专辑编号。").arg(listPrefix(in.base));
        return out;
    }
    const QString id = playlistId(in.address, in.base);

    const QString first = Geturl1(listPageAddress(in.base, id, 1));
    if (!cuttable(first, countStart, countOffset, countEnd)) {
        out.message = QStringLiteral("第1页中找不到视频数，无法得到页数：") + listPageAddress(in.base, id, 1);
        return out;
    }
    QString countText = trimSpaces(cut(first, countStart, countOffset, countEnd, 0));
    const qsizetype stop = countText.indexOf(countStop);
    if (stop >= 0)
        countText.truncate(stop);
    bool ok = false;
    const int videos = countText.trimmed().toInt(&ok);
    if (!ok || videos < 0 || videos > mostVideos) {
        out.message = QStringLiteral("第1页上的视频数不是有效的数字：") + countText;
        return out;
    }

    QStringList lines;
    const int pages = pageCount(videos);
    for (int n = 1; n <= pages; ++n)
        lines += itemLines(Geturl1(listPageAddress(in.base, id, n)));
    if (in.reverse)
        std::reverse(lines.begin(), lines.end());

    out.changed = true;
    out.text22 = lines.join(QString());
    out.text23 = countBefore + countText + countAfter;
    return out;
}

QStringList listEntries(const QString &text22)
{
    QString s = text22;
    s.replace(u'\r', entryCut);
    QStringList entries = s.split(entryCut);
    entries.removeLast();  // the text after the last cut
    return entries;
}

QString generateLine(const QString &entry)
{
    if (!entry.contains(u'$'))
        return failureLine + entryText(entry) + crlf;
    const QString address = addressPart(entry);
    const QString page = inetOpenUrl(address);
    if (!page.contains(autoPlay))
        return failureLine + address + crlf;
    if (!cuttable(page, idsStart, idsOffset, idsEnd))
        return failureLine + entryText(entry) + crlf;
    QString id = cut(page, idsStart, idsOffset, idsEnd, 0);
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
        return (entry.contains(u'$') ? addressPart(entry) : entryText(entry)) + crlf;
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

void generate(const QString &text22, const std::function<QString(const QString &)> &perEntry,
              const Progress &progress)
{
    const QStringList entries = listEntries(text22);
    if (entries.isEmpty())
        return;  // the bar keeps its state: its maximum must stay above 0
    if (progress.started)
        progress.started(int(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString line = perEntry(entries.at(i));
        if (progress.entryDone)
            progress.entryDone(int(i + 1), line);
    }
}

QString countCaption(int done)
{
    return QString::number(done) + QStringLiteral("个!");
}

}  // namespace youku
