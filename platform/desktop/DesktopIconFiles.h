#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace zq::platform {

// Finds the picture of a desktop entry's Icon key in the file system and draws it into a square
// image. Plain files and QImage only, so it runs on any thread (QIcon and QPixmap belong to the
// main thread). Lookup order: an absolute path as written; the icon theme, then "hicolor", in each
// icons folder (sizes near the drawn size first); then the "pixmaps" folders.
class DesktopIconFiles {
 public:
  // Icon sizes tried in the theme folders, best first for a small drawing.
  static const QStringList kThemeSizes;
  static const QStringList kExtensions;  // "png", "svg", "xpm"

  // `dataDirs`: the XDG data folders, the user's first; `themeName`: the desktop's icon theme
  // (read on the main thread by the caller), empty for none.
  DesktopIconFiles(QStringList dataDirs, QString themeName);
  // $XDG_DATA_HOME, then $XDG_DATA_DIRS (or their defaults).
  static QStringList defaultDataDirs();

  // The file for an Icon value; empty when none is found.
  QString find(const QString& icon) const;
  // The picture of `file` scaled into size × size, aspect kept and centred; a null image when the
  // file cannot be read.
  static QImage draw(const QString& file, int size);
  QImage image(const QString& icon, int size) const { return draw(find(icon), size); }

 private:
  QStringList iconRoots() const;
  QStringList dataDirs_;
  QString themeName_;
};

}  // namespace zq::platform
