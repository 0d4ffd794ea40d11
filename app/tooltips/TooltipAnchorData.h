#pragma once

#include <QRectF>
#include <memory>

#include "app/tooltips/WeakViewBox.h"

namespace zq {

// One registry entry: what stands for the anchor, and the last frame reported for it (in its
// window's coordinates, top-left origin); the zero rectangle until a frame has been reported.
struct TooltipAnchorData {
  std::shared_ptr<WeakViewBox> viewBox;
  QRectF frame;
};

}  // namespace zq
