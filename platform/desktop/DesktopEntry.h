#pragma once

#include <QString>
#include <QStringList>

namespace zq::platform {

// One installed application as an XDG .desktop file describes it.
struct DesktopEntry {
  QString id;             // desktop-file ID without ".desktop", e.g. "org.gnome.TextEditor"
  QString name;           // localized when the file has a name for the current language
  QString icon;           // icon name or absolute path, as written
  QString exec;           // the Exec line as written
  QStringList arguments;  // Exec as an argument vector, field codes removed
  QString tryExec;
  QString startupWMClass;
  QString filePath;
  QStringList mimeTypes;   // MimeType, e.g. "text/plain", "x-scheme-handler/mailto"
  bool noDisplay = false;  // left out of this desktop's menus: NoDisplay, OnlyShowIn or NotShowIn

  // The executable's file name (basename of the first argument), empty when Exec is empty.
  QString executableName() const;
  bool operator==(const DesktopEntry&) const = default;
};

}  // namespace zq::platform
