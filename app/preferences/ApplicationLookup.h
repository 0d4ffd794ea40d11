#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace zq {

// What the writing preferences need to know about other applications, supplied by the
// composition root from the workspace, desktop-entry and accessibility ports. A missing function
// answers "nothing known".
struct ApplicationLookup {
  struct RunningApplication {
    std::optional<QString> bundleIdentifier;
    std::optional<QString> localizedName;
  };
  // The names of an application's desktop entry: `Name` for the current locale, and plain `Name`.
  struct DesktopEntryNames {
    std::optional<QString> localizedName;
    std::optional<QString> name;
  };
  // The frontmost application: no value when there is none; an application without an identifier
  // answers the empty text.
  std::function<std::optional<QString>()> frontmostBundleID;
  // The accessibility layer's configuration key of the frontmost application (document-editor
  // sites in browsers get a key of their own).
  std::function<std::optional<QString>()> currentHostKey;
  // Running applications in the order the workspace lists them.
  std::function<std::vector<RunningApplication>()> runningApplications;
  // The desktop entry of the application with this identifier, if one is installed.
  std::function<std::optional<DesktopEntryNames>(const QString& bundleId)> desktopEntryNames;
};

}  // namespace zq
