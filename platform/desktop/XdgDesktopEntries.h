#pragma once

#include <QMap>
#include <QStringList>

#include "platform/desktop/DesktopEntries.h"

namespace zq::platform {

// The .desktop files under a list of "applications" folders, the first folder winning when two
// hold the same ID (the user's folder comes before the system's). An entry with Hidden=true
// removes that ID. Files are read by GIO, so localized names, TryExec and OnlyShowIn/NotShowIn
// follow the same rules as the desktop's own menus: an entry whose TryExec or Exec program is
// not installed is left out. Read lazily once; reload() reads again.
class XdgDesktopEntries final : public DesktopEntries {
 public:
  // Files larger than this are not desktop entries we read.
  static constexpr qint64 kMaxFileSize = 256 * 1024;

  // `desktop` is the desktop name OnlyShowIn/NotShowIn are checked against; empty means the
  // session's own ($XDG_CURRENT_DESKTOP).
  explicit XdgDesktopEntries(QStringList applicationDirs = defaultApplicationDirs(), QString desktop = {});

  // $XDG_DATA_HOME/applications, then each $XDG_DATA_DIRS entry's applications folder.
  static QStringList defaultApplicationDirs();

  QList<DesktopEntry> entries() override;
  std::optional<DesktopEntry> entry(const QString& id) override;
  std::optional<DesktopEntry> entryForWindowClass(const QString& windowClass) override;
  std::optional<DesktopEntry> entryForExecutable(const QString& executablePath) override;
  void reload();

 private:
  void ensureLoaded();
  // Reads one file; nothing when it is hidden or not a usable application entry.
  std::optional<DesktopEntry> read(const QString& filePath, const QString& id) const;

  QStringList dirs_;
  QString desktop_;
  bool loaded_ = false;
  QMap<QString, DesktopEntry> entries_;
};

}  // namespace zq::platform
