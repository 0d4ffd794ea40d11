#pragma once

#include <functional>
#include <optional>

#include "platform/ax/Element.h"
#include "platform/ax/Value.h"

namespace zq {

// Shows a short highlight over text just written into another application. The check is asked
// before every attempt (and retry); false stops the highlight. The overlay's annotator answers
// this in the application; tests and the composition root until then use RecordingHighlighter.
class WrittenTextHighlighter {
 public:
  using Check = std::function<bool()>;
  virtual ~WrittenTextHighlighter() = default;
  // element none: the focused element; range none: that element's current selection.
  virtual void highlight(ax::ElementRef element, std::optional<ax::Range> range, double durationSeconds,
                         Check check) = 0;
};

}  // namespace zq
