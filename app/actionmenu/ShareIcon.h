#pragma once

#include <QIcon>
#include <QString>

namespace zq {

// The 18 × 18 icons of share destinations. Each answers a null icon when it has nothing to show.
class ShareIcon {
 public:
  static constexpr int kSize = 18;

  // An installed application's icon as its desktop entry names it: an absolute file path, or a
  // name looked up in the icon theme.
  static QIcon forApplicationIcon(const QString& iconNameOrPath);
  // The image shipped for a destination: resource "share/<id>-icon.svg", else "share/<id>-icon.png".
  static QIcon shipped(const QString& destinationId);
};

}  // namespace zq
