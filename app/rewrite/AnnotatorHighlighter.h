#pragma once

#include "app/accessibility/WrittenTextHighlighter.h"

namespace zq {

// The highlight over freshly written text, shown by the visual annotator through the overlay
// engine.
class AnnotatorHighlighter final : public WrittenTextHighlighter {
 public:
  void highlight(ax::ElementRef element, std::optional<ax::Range> range, double durationSeconds, Check check) override;
};

}  // namespace zq
