#include "app/preferences/ApplicationLookupPorts.h"

#include "platform/desktop/DesktopEntries.h"
#include "platform/x11/Workspace.h"

namespace zq {
namespace {

std::optional<QString> known(const QString& text) {
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

ApplicationLookup makeApplicationLookup(platform::Workspace& workspace, platform::DesktopEntries& desktopEntries,
                                        std::function<std::optional<QString>()> currentHostKey) {
  ApplicationLookup lookup;
  lookup.currentHostKey = std::move(currentHostKey);
  lookup.frontmostBundleID = [&workspace]() -> std::optional<QString> {
    const std::optional<platform::RunningApplication> front = workspace.frontmostApplication();
    if (!front) return std::nullopt;
    return front->bundleIdentifier;
  };
  lookup.runningApplications = [&workspace] {
    std::vector<ApplicationLookup::RunningApplication> apps;
    for (const platform::RunningApplication& app : workspace.runningApplications()) {
      apps.push_back({known(app.bundleIdentifier), known(app.localizedName)});
    }
    return apps;
  };
  // The index already picks the entry's name for the current language and falls back to plain
  // `Name`, so the one name it gives is the display name.
  lookup.desktopEntryNames =
      [&desktopEntries](const QString& bundleID) -> std::optional<ApplicationLookup::DesktopEntryNames> {
    const std::optional<platform::DesktopEntry> entry = desktopEntries.entry(bundleID);
    if (!entry || entry->name.isEmpty()) return std::nullopt;
    return ApplicationLookup::DesktopEntryNames{entry->name, std::nullopt};
  };
  return lookup;
}

}  // namespace zq
