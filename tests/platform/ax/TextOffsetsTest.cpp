/*
 * Table-driven tests for TextOffsets, which converts offsets between UTF-16 units and code points,
 * and for TextSplice::between, which finds the changed middle of two strings. Each offset case is
 * checked in both directions and through the toolkit-unit entry points. Each splice case must also
 * rebuild the new string when applied to the old one.
 */
#include <gtest/gtest.h>

#include "platform/ax/TextOffsets.h"
#include "platform/ax/TextSplice.h"

using zq::ax::TextOffsets;
using zq::ax::TextSplice;

namespace {

// "a😀e\u0301z": a, an emoji (two UTF-16 units), e with a combining acute accent, z.
const QString kMixed = QStringLiteral("a\U0001F600e\u0301z");

// codePoints is empty where the UTF-16 offset falls inside a surrogate pair or outside the text.
struct OffsetCase {
  const char* name;
  QString text;
  int64_t utf16;
  std::optional<int64_t> codePoints;
};

TEST(TextOffsets, ConvertsUtf16UnitsToCodePointsAndBack) {
  const OffsetCase cases[] = {
      {"BMP start", QStringLiteral("héllo"), 0, 0},
      {"BMP middle", QStringLiteral("héllo"), 3, 3},
      {"BMP end", QStringLiteral("héllo"), 5, 5},
      {"before emoji", kMixed, 1, 1},
      {"after emoji", kMixed, 3, 2},
      {"inside emoji", kMixed, 2, std::nullopt},
      {"combining mark is its own code point", kMixed, 5, 4},
      {"end after emoji and mark", kMixed, 6, 5},
      {"two emoji", QStringLiteral("\U0001F600\U0001F680x"), 4, 2},
      {"beyond end", kMixed, 7, std::nullopt},
      {"negative", kMixed, -1, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextOffsets::utf16ToCodePoints(c.text, c.utf16), c.codePoints);
    // Converting to a toolkit that counts code points must agree with the direct conversion.
    EXPECT_EQ(TextOffsets::toToolkit(c.text, c.utf16, TextOffsets::Unit::CodePoint), c.codePoints);
    if (c.codePoints) {
      EXPECT_EQ(TextOffsets::codePointsToUtf16(c.text, *c.codePoints), c.utf16);
      EXPECT_EQ(TextOffsets::fromToolkit(c.text, *c.codePoints, TextOffsets::Unit::CodePoint), c.utf16);
      // Toolkits that count UTF-16 units keep the offset unchanged.
      EXPECT_EQ(TextOffsets::toToolkit(c.text, c.utf16, TextOffsets::Unit::Utf16), c.utf16);
    }
  }
  // kMixed holds 5 code points, so code point offset 6 lies beyond its end.
  EXPECT_EQ(TextOffsets::codePointsToUtf16(kMixed, 6), std::nullopt);
  EXPECT_EQ(TextOffsets::codePointCount(kMixed), 5);
  // Offset 2 in UTF-16 units falls inside the emoji and is refused.
  EXPECT_EQ(TextOffsets::fromToolkit(kMixed, 2, TextOffsets::Unit::Utf16), std::nullopt);
}

TEST(TextSplice, FindsTheChangedMiddleWithoutSplittingPairs) {
  struct Case {
    const char* name;
    QString before;
    QString after;
    TextSplice expected;
  };
  // U+1F600 and U+1F601 share their high surrogate. The common prefix therefore stops before the
  // pair, and the splice at 1 spans both units. In "text after emoji" the emoji and the space take
  // 3 units, so the change starts at 3.
  const Case cases[] = {
      {"word replaced", "Hello world", "Hello there", {6, 5, "there"}},
      {"insertion", "abc", "abXc", {2, 0, "X"}},
      {"deletion", "abXc", "abc", {2, 1, ""}},
      {"unchanged", "same", "same", {4, 0, ""}},
      {"emoji replaced by another with the same high surrogate",
       QStringLiteral("a\U0001F600b"),
       QStringLiteral("a\U0001F601b"),
       {1, 2, QStringLiteral("\U0001F601")}},
      {"text after emoji", QStringLiteral("\U0001F600 bcd"), QStringLiteral("\U0001F600 xyz"), {3, 3, "xyz"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TextSplice splice = TextSplice::between(c.before, c.after);
    EXPECT_EQ(splice.location, c.expected.location);
    EXPECT_EQ(splice.length, c.expected.length);
    EXPECT_EQ(splice.inserted, c.expected.inserted);
    // Applying the splice to the old string must rebuild the new one exactly.
    EXPECT_EQ(splice.applyTo(c.before), c.after);
  }
}

}  // namespace
