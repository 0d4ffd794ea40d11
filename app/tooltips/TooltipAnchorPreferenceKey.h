#pragma once

#include "app/tooltips/TooltipAnchorRegistry.h"

class QWidget;

namespace zq {

// The frames of the marked controls under a root, for TooltipAnchorRegistry::updateFrames: each
// marked control that shows with the root (the root included) with its rectangle in its window
// (top-left origin). When two controls carry one identifier, the later in tree order wins.
class TooltipAnchorPreferenceKey {
 public:
  TooltipAnchorPreferenceKey() = delete;

  static TooltipAnchorFrames collect(const QWidget& root);
};

}  // namespace zq
