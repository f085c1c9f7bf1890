#include "fetch.h"

#include <webreq.h>

namespace reel {

QString getHTTPPage(const QString &url, const QString &lng)
{
    webreq::XmlHttpRequest http;
    http.open(QStringLiteral("GET"), url, false);
    if (!http.send())
        return QString();
    if (http.readyState() != webreq::XmlHttpRequest::Completed)
        return QString();
    return BytesToBstr(http.responseBody(), lng);
}

QString BytesToBstr(const QByteArray &body, const QString &Cset)
{
    return webreq::decode(body, Cset).value_or(QString());
}

}  // namespace reel
