#include "app/accessibility/RecordingHighlighter.h"

namespace zq {

void RecordingHighlighter::highlight(ax::ElementRef element, std::optional<ax::Range> range, double durationSeconds,
                                     Check check) {
  if (calls_.size() >= kKept) calls_.removeFirst();
  calls_.append(Call{std::move(element), range, durationSeconds, std::move(check)});
}

}  // namespace zq
