#include <gtest/gtest.h>

#include "platform/ax/ToolkitText.h"

using zq::ax::Range;
using zq::ax::TextOffsets;
using zq::ax::ToolkitText;
using Unit = TextOffsets::Unit;

namespace {

const QString kDocument = QStringLiteral("Hello w\u00f6rld \U0001F600 and more text here.\nSecond line.");
const QString kEmoji = QStringLiteral("\U0001F600");
const QString kFeff = QStringLiteral("\uFEFF");

// A host as seen on the bus: the text it reports (with a U+FEFF after each character beyond
// U+FFFF when it inserts them), its character count and its offsets, all in its own unit.
struct Host {
  Unit counts;
  bool insertsFeff;

  QString raw(const QString& document) const {
    if (!insertsFeff) return document;
    QString out;
    for (qsizetype i = 0; i < document.size(); ++i) {
      out.append(document[i]);
      if (document[i].isLowSurrogate()) out.append(kFeff);
    }
    return out;
  }
  // The host's offset of a document position (a U+FEFF belongs to the character before it).
  int64_t offset(const QString& document, int64_t utf16) const {
    int64_t rawOffset = utf16;
    if (insertsFeff)
      for (int64_t i = 1; i < utf16; ++i) rawOffset += document[i].isLowSurrogate();
    return *TextOffsets::toToolkit(raw(document), rawOffset, counts);
  }
  int64_t count(const QString& document) const {
    const QString r = raw(document);
    return counts == Unit::Utf16 ? r.size() : TextOffsets::codePointCount(r);
  }
};

TEST(ToolkitText, DecidesTheUnitByTheElementsOwnAnswersAndDropsInsertedFeff) {
  const QStringList selections = {QStringLiteral("more"), kEmoji + QStringLiteral(" and"), kEmoji,
                                  QStringLiteral(" and"), QStringLiteral("here.\nSecond")};
  struct Case {
    const char* name;
    Host host;
    Unit usual;  // what the toolkit's name suggests
  };
  const Case cases[] = {
      {"names code points, counts UTF-16 units", {Unit::Utf16, false}, Unit::CodePoint},
      {"names UTF-16 units, counts code points", {Unit::CodePoint, false}, Unit::Utf16},
      {"code points as named", {Unit::CodePoint, false}, Unit::CodePoint},
      {"U+FEFF after each emoji, code points", {Unit::CodePoint, true}, Unit::CodePoint},
      {"U+FEFF after each emoji, named UTF-16", {Unit::CodePoint, true}, Unit::Utf16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolkitText text(c.host.raw(kDocument), c.host.count(kDocument), c.usual);
    EXPECT_EQ(text.text(), kDocument);
    EXPECT_EQ(text.unit(), c.host.counts);
    for (const QString& selected : selections) {
      SCOPED_TRACE(selected.toStdString());
      const Range expected{kDocument.indexOf(selected), selected.size()};
      const int64_t start = c.host.offset(kDocument, expected.location);
      const int64_t end = c.host.offset(kDocument, expected.location + expected.length);
      const auto range = text.rangeFromToolkit(end, start);
      ASSERT_TRUE(range);
      EXPECT_EQ(*range, expected);
      EXPECT_EQ(kDocument.mid(range->location, range->length), selected);
      // And back: the document's range becomes the host's offsets again.
      EXPECT_EQ(text.toToolkit(expected.location), start);
      EXPECT_EQ(text.toToolkit(expected.location + expected.length), end);
    }
  }
}

TEST(ToolkitText, KeepsTheUsualUnitWhenTheTextCannotTellAndTheDocumentsOwnFeff) {
  // Without characters beyond U+FFFF every unit agrees; a count that matches neither (a
  // timed-out read answers 0) leaves the usual unit.
  EXPECT_FALSE(ToolkitText::needsCharacterCount(QStringLiteral("plain w\u00f6rld")));
  EXPECT_TRUE(ToolkitText::needsCharacterCount(kDocument));
  EXPECT_EQ(ToolkitText(kDocument, 0, Unit::Utf16).unit(), Unit::Utf16);
  EXPECT_EQ(ToolkitText(kDocument, std::nullopt, Unit::CodePoint).unit(), Unit::CodePoint);

  // A U+FEFF that does not follow a character beyond U+FFFF is the document's own.
  const QString own = kFeff + QStringLiteral("a") + kFeff + QStringLiteral("b ") + kEmoji + kFeff + QStringLiteral("c");
  const ToolkitText text(own, TextOffsets::codePointCount(own), Unit::CodePoint);
  EXPECT_EQ(text.text(), kFeff + QStringLiteral("a") + kFeff + QStringLiteral("b ") + kEmoji + QStringLiteral("c"));
  EXPECT_EQ(text.fromToolkit(3), 3);  // after the document's second U+FEFF
  EXPECT_EQ(text.fromToolkit(6), text.fromToolkit(7)) << "both sides of the inserted U+FEFF";
  EXPECT_EQ(text.toToolkit(7), 7) << "a range ending after the emoji takes its U+FEFF along";
  EXPECT_EQ(text.fromToolkit(99), std::nullopt);
  EXPECT_EQ(text.toToolkit(6), std::nullopt) << "inside the surrogate pair";
}

}  // namespace
