#include "collectors.h"

namespace reel {

QString collectPages(const std::function<QString(qint64 page)> &pageAddress,
                     const std::function<QString(qint64 page)> &pageMarker, const QString &lng,
                     const PageFetcher &fetch, const CollectorHost &host)
{
    QString collected;
    for (qint64 n = 1; !host.stopRequested(); ++n) {
        collected += fetch(pageAddress(n), lng);
        // The whole text is searched, not the last page: a page that failed to load
        // does not end the pass when an earlier page names the one after it.
        if (!collected.contains(pageMarker(n + 1)))
            break;
    }
    return collected;
}

}  // namespace reel
