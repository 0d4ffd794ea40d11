#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "app/preferences/ApplicationLookup.h"

namespace zq::platform {
class DesktopEntries;
class Workspace;
}  // namespace zq::platform

namespace zq {

// The writing preferences' view of other applications, answered by the workspace and the
// desktop-entry index (both must outlive the result), plus the accessibility layer's host key.
// Empty identifiers and names from the ports count as unknown, except the frontmost
// application's identifier, which is passed on even when empty.
ApplicationLookup makeApplicationLookup(platform::Workspace& workspace, platform::DesktopEntries& desktopEntries,
                                        std::function<std::optional<QString>()> currentHostKey = {});

}  // namespace zq
