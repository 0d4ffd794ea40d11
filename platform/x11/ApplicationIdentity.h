#pragma once

#include <QString>
#include <optional>

namespace zq::platform {

class DesktopEntries;

// What the window system tells about one window's application, and the identifier and name we
// derive from it: the GTK application ID, a Flatpak app ID, a .desktop entry whose
// StartupWMClass or executable matches, else the WM_CLASS class.
struct ApplicationIdentity {
  struct Facts {
    QString gtkApplicationId;
    QString flatpakId;
    QString wmClassInstance;
    QString wmClass;
    QString executablePath;
    QString windowTitle;
  };

  QString bundleIdentifier;
  QString localizedName;

  static ApplicationIdentity resolve(const Facts& facts, DesktopEntries* entries);
  // The Flatpak app ID from the contents of /proc/<pid>/cgroup; empty when not sandboxed.
  static QString flatpakIdFromCgroup(const QByteArray& cgroup);
};

}  // namespace zq::platform
