/*
 * Keeps one process-wide hook in a function-local static; an empty one, as at start, leaves the
 * address to QDesktopServices.
 */
#include "shellopen.h"

#include <QDesktopServices>
#include <QUrl>

namespace reel {

namespace {
ShellOpenHook &hook()
{
    static ShellOpenHook h;
    return h;
}
}  // namespace

bool shellOpen(const QString &address)
{
    if (hook())
        return hook()(address);
    return QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

void setShellOpenHook(ShellOpenHook h)
{
    hook() = std::move(h);
}

}  // namespace reel
