#pragma once
// The floor a collection is measured against: the same addresses fetched one after
// another with libcurl, one easy handle in a loop, so one kept-alive connection.

#include <QByteArray>
#include <QList>

namespace bench {

struct FloorRun {
    double seconds = 0;
    int failed = 0;  // transfers that did not complete (a 404 still completes)
    qint64 bytes = 0;
};

FloorRun curlSequence(const QList<QByteArray> &addresses);

}  // namespace bench
