#pragma once

#include <QFont>

namespace zq {

// The interface font at a size in logical pixels (a point of the original design is one logical
// pixel here, so sizes carry over unchanged).
class SystemFont {
 public:
  static QFont ofSize(int pixelSize, QFont::Weight weight = QFont::Normal);
};

}  // namespace zq
