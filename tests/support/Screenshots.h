#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace zq::testsupport {

// Offscreen pictures of views, written as PNG under the build folder ("<build>/screenshots/") for
// a person to look at. Never compared pixel by pixel.
class Screenshots {
 public:
  // The folder, created on first use.
  static QString folder();
  // Writes `image` as "<name>.png" and answers the path, or an empty string when it failed.
  static QString save(const QImage& image, const QString& name);
  // Renders `widget` (shown or not) at twice its logical size and writes it.
  static QString save(QWidget& widget, const QString& name);
};

}  // namespace zq::testsupport
