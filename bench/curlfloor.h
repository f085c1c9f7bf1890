#pragma once
// The floor a collection is measured against: the same addresses fetched with
// libcurl in the same order, either one after another with one easy handle (so one
// kept-alive connection), or through a multi handle with at most N transfers in
// flight over at most N connections, each new transfer started in order as soon as
// one ends.

#include <QByteArray>
#include <QList>

namespace bench {

struct FloorRun {
    double seconds = 0;
    int failed = 0;  // transfers that did not complete (a 404 still completes)
    qint64 bytes = 0;
};

FloorRun curlSequence(const QList<QByteArray> &addresses);
FloorRun curlParallel(const QList<QByteArray> &addresses, int connections);

}  // namespace bench
