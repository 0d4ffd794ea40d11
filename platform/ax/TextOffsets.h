#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace zq::ax {

// Conversions between the UTF-16 code units our ranges count and the units toolkits use on the
// accessibility bus: code points (GTK, browsers), UTF-16 units (Qt) and, for GTK text insertion,
// UTF-8 bytes. Combining marks are code points of their own in every unit; only characters
// beyond U+FFFF differ (two UTF-16 units, one code point, four bytes).
struct TextOffsets {
  enum class Unit { Utf16, CodePoint };

  // Code points before UTF-16 offset u; nothing when u lies outside the text or splits a
  // surrogate pair.
  static std::optional<int64_t> utf16ToCodePoints(const QString& text, int64_t u);
  // UTF-16 offset of code point c; nothing when c lies beyond the end of the text.
  static std::optional<int64_t> codePointsToUtf16(const QString& text, int64_t c);
  // Both directions by unit: to the toolkit and back.
  static std::optional<int64_t> toToolkit(const QString& text, int64_t utf16, Unit unit);
  static std::optional<int64_t> fromToolkit(const QString& text, int64_t offset, Unit unit);
  // Number of code points in text.
  static int64_t codePointCount(const QString& text);
  // Whether UTF-16 offset u is a valid boundary of text (inside 0...length, not inside a pair).
  static bool isBoundary(const QString& text, int64_t u);
};

}  // namespace zq::ax
