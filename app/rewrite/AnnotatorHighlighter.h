#pragma once

#include "app/accessibility/WrittenTextHighlighter.h"

namespace zq {

// The write paths' highlight, shown by the visual annotator over the shared overlay engine.
class AnnotatorHighlighter final : public WrittenTextHighlighter {
 public:
  void highlight(ax::ElementRef element, std::optional<ax::Range> range, double durationSeconds, Check check) override;
};

}  // namespace zq
