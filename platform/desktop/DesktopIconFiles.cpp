/*
 * Resolves an Icon value to a file with plain existence checks in a fixed order, then renders that
 * file onto a transparent square image. find tries an absolute path as given, then each theme
 * under each data folder's icons root in kThemeSizes and kExtensions order, then the pixmaps
 * folders. draw chooses the SVG renderer or QImageReader by file extension and centres the result.
 */
#include "platform/desktop/DesktopIconFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

namespace zq::platform {

// This order is the search order, so a 32x32 file wins over a larger one of the same name.
const QStringList DesktopIconFiles::kThemeSizes = {
    QStringLiteral("32x32"),   QStringLiteral("48x48"),   QStringLiteral("scalable"), QStringLiteral("64x64"),
    QStringLiteral("128x128"), QStringLiteral("256x256"), QStringLiteral("24x24"),    QStringLiteral("22x22"),
    QStringLiteral("16x16"),   QStringLiteral("512x512")};
const QStringList DesktopIconFiles::kExtensions = {QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("xpm")};

DesktopIconFiles::DesktopIconFiles(QStringList dataDirs, QString themeName)
    : dataDirs_(std::move(dataDirs)), themeName_(std::move(themeName)) {}

QStringList DesktopIconFiles::defaultDataDirs() {
  QStringList dirs;
  QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  // The XDG base-directory defaults apply when a variable is unset or empty.
  if (dataHome.isEmpty()) dataHome = QDir::homePath() + QStringLiteral("/.local/share");
  dirs << dataHome;
  QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
  if (dataDirs.isEmpty()) dataDirs = QStringLiteral("/usr/local/share:/usr/share");
  // SkipEmptyParts keeps "a::b" or a trailing colon from adding an empty folder, which would give
  // a root of "/icons".
  dirs << dataDirs.split(u':', Qt::SkipEmptyParts);
  return dirs;
}

QStringList DesktopIconFiles::iconRoots() const {
  QStringList roots;
  for (const QString& dir : dataDirs_) roots << dir + QStringLiteral("/icons");
  return roots;
}

QString DesktopIconFiles::find(const QString& icon) const {
  if (icon.isEmpty()) return {};
  if (QDir::isAbsolutePath(icon)) return QFileInfo(icon).isFile() ? icon : QString();
  // A name never holds a path; one that tries to climb out of the icon folders finds nothing.
  if (icon.contains(u'/')) return {};
  QStringList themes;
  // The configured theme comes first, and hicolor is listed once even when it is the configured
  // theme.
  if (!themeName_.isEmpty() && themeName_ != QStringLiteral("hicolor")) themes << themeName_;
  themes << QStringLiteral("hicolor");
  const QStringList roots = iconRoots();
  for (const QString& theme : themes) {
    for (const QString& root : roots) {
      const QString themeDir = root + u'/' + theme;
      // Themes form the outer loop, so the named theme in any root beats hicolor in the user's
      // root; a missing theme folder skips every probe under it.
      if (!QFileInfo(themeDir).isDir()) continue;
      for (const QString& size : kThemeSizes) {
        for (const QString& extension : kExtensions) {
          const QString path = themeDir + u'/' + size + QStringLiteral("/apps/") + icon + u'.' + extension;
          if (QFileInfo(path).isFile()) return path;
        }
      }
    }
  }
  // The pixmaps folders are searched in dataDirs_ order, names with an extension appended first.
  for (const QString& dir : dataDirs_) {
    for (const QString& extension : kExtensions) {
      const QString path = dir + QStringLiteral("/pixmaps/") + icon + u'.' + extension;
      if (QFileInfo(path).isFile()) return path;
    }
    // Some entries write the pixmap's file name with its extension.
    const QString plain = dir + QStringLiteral("/pixmaps/") + icon;
    if (QFileInfo(plain).isFile()) return plain;
  }
  return {};
}

QImage DesktopIconFiles::draw(const QString& file, int size) {
  if (file.isEmpty() || size <= 0) return {};
  QImage out(size, size, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  if (file.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive) ||
      file.endsWith(QStringLiteral(".svgz"), Qt::CaseInsensitive)) {
    QSvgRenderer renderer(file);
    if (!renderer.isValid()) return {};
    QSizeF natural = renderer.defaultSize();
    // An SVG without a default size is drawn to fill the square.
    if (natural.isEmpty()) natural = QSizeF(size, size);
    const QSizeF fitted = natural.scaled(size, size, Qt::KeepAspectRatio);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centres the fitted size; a 200x100 drawing at size 48 becomes 48x24, placed at y 12.
    renderer.render(&painter, QRectF(QPointF((size - fitted.width()) / 2, (size - fitted.height()) / 2), fitted));
    return out;
  }
  QImageReader reader(file);
  const QImage picture = reader.read();
  if (picture.isNull()) return {};
  // A 64x32 picture at size 32 becomes 32x16 and is drawn at y 8.
  const QImage scaled = picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QPainter painter(&out);
  painter.drawImage(QPointF((size - scaled.width()) / 2.0, (size - scaled.height()) / 2.0), scaled);
  return out;
}

}  // namespace zq::platform
