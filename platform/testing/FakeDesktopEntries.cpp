/*
 * Answers desktop-entry lookups from the test's own list, each one filtered through visible() so a
 * hidden ID vanishes from all of them, duplicates included.
 */
#include "platform/testing/FakeDesktopEntries.h"

#include <QFileInfo>

namespace zq::platform::testing {

QList<DesktopEntry> FakeDesktopEntries::visible() const {
  QList<DesktopEntry> list;
  for (const DesktopEntry& e : entries_)
    if (!hidden_.contains(e.id)) list << e;
  return list;
}

QList<DesktopEntry> FakeDesktopEntries::entries() { return visible(); }

std::optional<DesktopEntry> FakeDesktopEntries::entry(const QString& id) {
  for (const DesktopEntry& e : visible())
    if (e.id == id) return e;
  return std::nullopt;
}

// Both passes ignore case, and the StartupWMClass pass runs first, so a class match in any entry
// wins over an ID match earlier in the list.
std::optional<DesktopEntry> FakeDesktopEntries::entryForWindowClass(const QString& windowClass) {
  if (windowClass.isEmpty()) return std::nullopt;
  const QList<DesktopEntry> shown = visible();
  for (const DesktopEntry& e : shown)
    if (e.startupWMClass.compare(windowClass, Qt::CaseInsensitive) == 0) return e;
  for (const DesktopEntry& e : shown)
    if (e.id.compare(windowClass, Qt::CaseInsensitive) == 0) return e;
  return std::nullopt;
}

std::optional<DesktopEntry> FakeDesktopEntries::entryForExecutable(const QString& executablePath) {
  // Compares only the file name, case-sensitively; a path without one finds nothing.
  const QString name = QFileInfo(executablePath).fileName();
  for (const DesktopEntry& e : visible())
    if (!name.isEmpty() && e.executableName() == name) return e;
  return std::nullopt;
}

}  // namespace zq::platform::testing
