#include "sina.h"

#include "cutting.h"
#include "fetch.h"

#include <QStringList>

#include <algorithm>

namespace sina {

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
// A count beyond this is no album's: taking it would mean fetching pages for hours.
constexpr int mostVideos = 1000000;
const QString crlf = QStringLiteral("\r\n");
}  // namespace

QString albumId(const QString &address)
{
    const qsizetype at = address.indexOf(albumMark);
    if (at < 0)
        return QString();
    const qsizetype from = at + albumMark.size();
    const qsizetype next = address.indexOf(albumMark, from);
    QString id = address.mid(from, next < 0 ? -1 : next - from);
    id.remove(htmlSuffix);
    return id;
}

int pageCount(int videos)
{
    if (videos <= videosPerPage)
        return 1;
    return videos / videosPerPage + (videos % videosPerPage ? 1 : 0);
}

QString listingAddress(const QString &base, const QString &id, int page)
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

Result collect(const Input &in)
{
    Result out;
    if (!in.address.contains(albumMark)) {
        out.message = QStringLiteral("专辑地址中没有“/a/”，无法得到专辑编号。");
        return out;
    }
    const QString id = albumId(in.address);
    const QString album = Geturl(in.address);
    if (album.isEmpty()) {
        out.message = QStringLiteral("无法打开专辑页面：") + in.address;
        return out;
    }
    const qsizetype a = album.indexOf(countStart);
    const qsizetype b = album.indexOf(countEnd);
    if (a < 0 || b < 0 || b < a + countStart.size()) {
        out.message = QStringLiteral("专辑页面中找不到视频数（“[共”……“个视频]”）。");
        return out;
    }
    const QString countText = cut(album, countStart, 2, countEnd, 0).trimmed();
    bool ok = false;
    const int videos = countText.toInt(&ok);
    if (!ok || videos < 0 || videos > mostVideos) {
        out.message = QStringLiteral("专辑页面上的视频数不是有效的数字：") + countText;
        return out;
    }

    QStringList lines9;
    QStringList lines10;
    const int pages = pageCount(videos);
    for (int p = 1; p <= pages; ++p) {
        // A page that cannot be fetched is empty: it has no entry, and the run goes on.
        const QStringList parts = inetOpenUrl(listingAddress(in.base, id, p)).split(entryEnd);
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            const Entry e = readEntry(parts.at(i));
            lines10.append(e.id + crlf);
            lines9.append(e.title + u'$' + e.id + crlf);
        }
    }

    out.changed = true;
    out.inFront = in.reverse;
    if (out.inFront) {
        std::reverse(lines9.begin(), lines9.end());
        std::reverse(lines10.begin(), lines10.end());
    }
    out.lines9 = lines9.join(QString());
    out.lines10 = lines10.join(QString());
    out.text12 = cut4(out.inFront ? out.lines10 + in.text10 : in.text10 + out.lines10, 1);
    return out;
}

}  // namespace sina
