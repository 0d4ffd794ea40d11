/*
 * Builds the document text from a toolkit's raw text once, in the constructor, choosing the offset
 * unit and recording where host-inserted U+FEFFs were dropped. The offset methods then map between
 * raw offsets in that unit and text() offsets by counting those drops.
 */
#include "platform/ax/ToolkitText.h"

#include <algorithm>

namespace zq::ax {

namespace {

constexpr char16_t kZeroWidthNoBreakSpace = 0xFEFF;

bool hasAstral(const QString& text) {
  return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isHighSurrogate(); });
}

}  // namespace

bool ToolkitText::needsCharacterCount(const QString& raw) { return hasAstral(raw); }

ToolkitText::ToolkitText(QString raw, std::optional<int64_t> characterCount, TextOffsets::Unit usual)
    : raw_(std::move(raw)), unit_(usual) {
  // A count that matches neither length leaves the usual unit in place.
  if (characterCount && hasAstral(raw_)) {
    // The counts differ only when the text holds characters beyond U+FFFF.
    if (*characterCount == raw_.size())
      unit_ = TextOffsets::Unit::Utf16;
    else if (*characterCount == TextOffsets::codePointCount(raw_))
      unit_ = TextOffsets::Unit::CodePoint;
  }
  text_.reserve(raw_.size());
  for (qsizetype i = 0; i < raw_.size(); ++i) {
    // A U+FEFF counts as inserted only when the two units before it form a surrogate pair;
    // dropped_ fills in ascending order because i only grows.
    const bool afterAstral = i >= 2 && raw_[i - 2].isHighSurrogate() && raw_[i - 1].isLowSurrogate();
    if (afterAstral && raw_[i] == QChar(kZeroWidthNoBreakSpace)) {
      dropped_.append(i);
      continue;
    }
    text_.append(raw_[i]);
  }
}

std::optional<int64_t> ToolkitText::fromToolkit(int64_t offset) const {
  const std::optional<int64_t> rawOffset = TextOffsets::fromToolkit(raw_, offset, unit_);
  if (!rawOffset) return std::nullopt;
  const auto before = std::lower_bound(dropped_.cbegin(), dropped_.cend(), *rawOffset) - dropped_.cbegin();
  return *rawOffset - before;
}

std::optional<int64_t> ToolkitText::toToolkit(int64_t utf16) const {
  if (!TextOffsets::isBoundary(text_, utf16)) return std::nullopt;
  int64_t rawOffset = utf16;
  // Each dropped U+FEFF at or before this position (in text() terms) shifts it by one.
  for (qsizetype k = 0; k < dropped_.size() && dropped_[k] - k <= utf16; ++k) ++rawOffset;
  return TextOffsets::toToolkit(raw_, rawOffset, unit_);
}

std::optional<Range> ToolkitText::rangeFromToolkit(int64_t start, int64_t end) const {
  // Ordering the ends first gives a backward selection a nonnegative length.
  const auto from = fromToolkit(std::min(start, end));
  const auto to = fromToolkit(std::max(start, end));
  if (!from || !to) return std::nullopt;
  return Range{*from, *to - *from};
}

}  // namespace zq::ax
