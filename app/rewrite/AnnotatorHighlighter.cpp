/*
 * Implements the written-text highlight by passing every argument straight to
 * VisualAnnotator::highlight.
 */
#include "app/rewrite/AnnotatorHighlighter.h"

#include "app/rewrite/VisualAnnotator.h"

namespace zq {

void AnnotatorHighlighter::highlight(ax::ElementRef element, std::optional<ax::Range> range, double durationSeconds,
                                     Check check) {
  VisualAnnotator::highlight(std::move(element), range, durationSeconds, std::move(check));
}

}  // namespace zq
