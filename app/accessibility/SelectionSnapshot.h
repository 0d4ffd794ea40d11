#pragma once

#include <cstdint>
#include <optional>

#include "platform/ax/Value.h"

namespace zq {

// An element's selection as the element itself reports it, raw: its selected range and its caret,
// either of which a host may leave out, and neither checked against the other. It holds no text,
// so it can stay beside a request while the rewrite is on its way.
//
// A capture that did not (or could not) trust these numbers still keeps them: the same numbers
// at the apply mean the person left the selection (or the caret) where it was.
struct SelectionSnapshot {
  std::optional<ax::Range> selectedRange;
  std::optional<int64_t> caret;

  bool isReported() const { return selectedRange.has_value() || caret.has_value(); }
  bool operator==(const SelectionSnapshot&) const = default;
};

}  // namespace zq
