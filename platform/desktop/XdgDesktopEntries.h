#pragma once

#include <QMap>
#include <QStringList>

#include "platform/desktop/DesktopEntries.h"

namespace zq::platform {

// The .desktop files under a list of "applications" folders, the first folder winning when two
// hold the same ID (the user's folder comes before the system's). An entry with Hidden=true
// removes that ID. Read lazily once; reload() reads again.
class XdgDesktopEntries final : public DesktopEntries {
 public:
  // Files larger than this are not desktop entries we read.
  static constexpr qint64 kMaxFileSize = 256 * 1024;

  explicit XdgDesktopEntries(QStringList applicationDirs = defaultApplicationDirs());

  // $XDG_DATA_HOME/applications, then each $XDG_DATA_DIRS entry's applications folder.
  static QStringList defaultApplicationDirs();
  // Reads one file; nothing when it is not an application entry.
  static std::optional<DesktopEntry> parse(const QString& filePath, const QString& id, bool* hidden = nullptr);
  // Splits an Exec value into arguments by the desktop-entry quoting rules, dropping field codes.
  static QStringList splitExec(const QString& exec);

  QList<DesktopEntry> entries() override;
  std::optional<DesktopEntry> entry(const QString& id) override;
  std::optional<DesktopEntry> entryForWindowClass(const QString& windowClass) override;
  std::optional<DesktopEntry> entryForExecutable(const QString& executablePath) override;
  void reload();

 private:
  void ensureLoaded();
  QStringList dirs_;
  bool loaded_ = false;
  QMap<QString, DesktopEntry> entries_;
};

}  // namespace zq::platform
