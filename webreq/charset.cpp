#include "webreq/charset.h"

#include <QStringDecoder>

namespace webreq {

std::optional<QString> decode(const QByteArray &body, const QString &charset)
{
    const QString name = charset.trimmed().toLower();
    if (name == QLatin1String("utf-8") || name == QLatin1String("utf8")) {
        QStringDecoder d(QStringDecoder::Utf8);
        return QString(d(body));
    }
    // ICU's "GB2312" is the narrow EUC-CN table; Windows reads the name as code page 936.
    if (name == QLatin1String("gb2312") || name == QLatin1String("gbk") || name == QLatin1String("cp936")
        || name == QLatin1String("windows-936"))
        return decodeCp936(body);
    return std::nullopt;
}

QString decodeCp936(const QByteArray &bytes)
{
    // Opening ICU's converter costs more than decoding a page; each thread keeps one,
    // reset before every body so that it reads each as a new decoder would (a lead byte
    // left at the end of one body never pairs with the next).
    thread_local QStringDecoder d("CP936");
    d.resetState();
    return d(bytes);
}

}  // namespace webreq
