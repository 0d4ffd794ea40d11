#include "platform/testing/FakeDesktopEntries.h"

#include <QFileInfo>

namespace zq::platform::testing {

std::optional<DesktopEntry> FakeDesktopEntries::entry(const QString& id) {
  for (const DesktopEntry& e : entries_)
    if (e.id == id) return e;
  return std::nullopt;
}

std::optional<DesktopEntry> FakeDesktopEntries::entryForWindowClass(const QString& windowClass) {
  if (windowClass.isEmpty()) return std::nullopt;
  for (const DesktopEntry& e : entries_)
    if (e.startupWMClass.compare(windowClass, Qt::CaseInsensitive) == 0) return e;
  for (const DesktopEntry& e : entries_)
    if (e.id.compare(windowClass, Qt::CaseInsensitive) == 0) return e;
  return std::nullopt;
}

std::optional<DesktopEntry> FakeDesktopEntries::entryForExecutable(const QString& executablePath) {
  const QString name = QFileInfo(executablePath).fileName();
  for (const DesktopEntry& e : entries_)
    if (!name.isEmpty() && e.executableName() == name) return e;
  return std::nullopt;
}

}  // namespace zq::platform::testing
