#pragma once
// The one way the window asks the system to open an address in the user's browser.
// Tests set a hook in place of the browser.

#include <QString>

#include <functional>

namespace reel {

// Opens the address; callers do not look at the result.
bool shellOpen(const QString &address);

// While a hook is set, shellOpen hands it the address instead of opening it.
using ShellOpenHook = std::function<bool(const QString &address)>;
void setShellOpenHook(ShellOpenHook hook);

}  // namespace reel
