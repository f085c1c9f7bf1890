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
    QStringDecoder d("CP936");
    return d(bytes);
}

}  // namespace webreq
