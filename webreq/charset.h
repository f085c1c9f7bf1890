#pragma once
// Text from the bytes of a fetched body, in the charsets the pages of the sites use.

#include <QByteArray>
#include <QString>

#include <optional>

namespace webreq {

// Decodes a whole body in a named charset, as the stream object reads text:
// "UTF-8" in any letter case as UTF-8 (a leading byte-order mark is dropped),
// "GB2312", "GBK" and "CP936" as code page 936. nullopt for a charset we do not know.
std::optional<QString> decode(const QByteArray &body, const QString &charset);

// Code page 936 to text (what Windows does with GBK bytes).
QString decodeCp936(const QByteArray &bytes);

}  // namespace webreq
