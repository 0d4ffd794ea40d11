/*
 * Converts offsets between UTF-16 units and code points by walking the string from its start,
 * counting a high surrogate followed by a low one as one code point and a lone surrogate as a code
 * point of its own. Each conversion is linear in the offset, and every result passes either
 * isBoundary or an end-of-text check, so no returned offset points inside a pair.
 */
#include "platform/ax/TextOffsets.h"

namespace zq::ax {

bool TextOffsets::isBoundary(const QString& text, int64_t u) {
  if (u < 0 || u > text.size()) return false;
  if (u == 0 || u == text.size()) return true;
  // The only interior offsets refused have a high surrogate before them and a low one after; in
  // "a😀", offset 2 lies inside the pair and fails.
  return !(text.at(u - 1).isHighSurrogate() && text.at(u).isLowSurrogate());
}

std::optional<int64_t> TextOffsets::utf16ToCodePoints(const QString& text, int64_t u) {
  if (!isBoundary(text, u)) return std::nullopt;
  int64_t points = 0;
  for (int64_t i = 0; i < u; ++i) {
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
    ++points;
  }
  return points;
}

std::optional<int64_t> TextOffsets::codePointsToUtf16(const QString& text, int64_t c) {
  if (c < 0) return std::nullopt;
  int64_t i = 0;
  for (int64_t points = 0; points < c; ++points) {
    if (i >= text.size()) return std::nullopt;
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
    ++i;
  }
  return i;
}

std::optional<int64_t> TextOffsets::toToolkit(const QString& text, int64_t utf16, Unit unit) {
  if (unit == Unit::Utf16) return isBoundary(text, utf16) ? std::optional<int64_t>(utf16) : std::nullopt;
  return utf16ToCodePoints(text, utf16);
}

std::optional<int64_t> TextOffsets::fromToolkit(const QString& text, int64_t offset, Unit unit) {
  if (unit == Unit::Utf16) return isBoundary(text, offset) ? std::optional<int64_t>(offset) : std::nullopt;
  return codePointsToUtf16(text, offset);
}

// Dereferenced unchecked because text.size() is always a boundary.
int64_t TextOffsets::codePointCount(const QString& text) { return *utf16ToCodePoints(text, text.size()); }

}  // namespace zq::ax
