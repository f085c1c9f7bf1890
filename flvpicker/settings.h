#pragma once
// The four site base addresses, read from the program's settings file
// (settingsfile::path("flvpicker") with its overrides), group [sites]. A missing file
// or key takes the site's real home address; so does every key of a file that is
// malformed or cannot be read, and a value that is not an absolute http or https
// address. Each such problem is told once on standard error.

#include <QByteArray>
#include <QString>

namespace flvpicker {

struct SiteSettings {
    QByteArray sixroom;   // 六间房
    QByteArray shuangtv;  // 爽TV站
    QByteArray tudou;
    QByteArray site56;

    static SiteSettings defaults();
    static SiteSettings load();
};

}  // namespace flvpicker
