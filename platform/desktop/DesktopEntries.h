#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "platform/desktop/DesktopEntry.h"

namespace zq::platform {

// The installed applications (the XDG .desktop index).
class DesktopEntries {
 public:
  virtual ~DesktopEntries() = default;

  // Every application entry that is not hidden, ordered by ID.
  virtual QList<DesktopEntry> entries() = 0;
  virtual std::optional<DesktopEntry> entry(const QString& id) = 0;
  // The entry whose StartupWMClass equals the window class (case-insensitive), else the entry
  // whose ID or executable name equals it.
  virtual std::optional<DesktopEntry> entryForWindowClass(const QString& windowClass) = 0;
  // The entry whose executable name equals the file name of the given path.
  virtual std::optional<DesktopEntry> entryForExecutable(const QString& executablePath) = 0;
};

}  // namespace zq::platform
