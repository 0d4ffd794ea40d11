/*
 * Checks how ReviewText::finalText turns reviewed diff lines back into text, and that
 * replacingWithOriginal reverts only added items. The table rows pin down line breaks: a removed
 * line loses its break, unchanged and replaced lines keep theirs even when empty, and an added
 * line keeps its break only while it still holds an item. The revert tests pair items through real
 * ids on the same line and check both the returned lines and the text they give.
 */
#include <gtest/gtest.h>

#include "app/diff/DiffEngine.h"
#include "app/diff/ReviewText.h"
#include "tests/support/QtPrinters.h"

namespace zq {
namespace {

using Origin = DiffLine::Origin;

// Every call makes a fresh id, so an item is kept in a variable whenever another item pairs with
// it or a revert targets it.
DiffSegmentItem item(DiffSegment segment, std::optional<QString> chunk = std::nullopt,
                     std::optional<QUuid> paired = std::nullopt) {
  return DiffSegmentItem{QUuid::createUuid(), std::move(segment), std::move(chunk), paired};
}

DiffLine line(QList<DiffSegmentItem> items, QString ending, Origin origin) {
  return DiffLine{QUuid::createUuid(), std::move(items), std::move(ending), origin};
}

TEST(ReviewText, FinalTextRows) {
  struct Row {
    const char* name;
    QList<DiffLine> lines;
    QString expected;
  };
  const std::vector<Row> rows = {
      {"deleted line goes with its break",
       {line({item(DiffSegment::unchanged("a"))}, "\n", Origin::unchanged),
        line({item(DiffSegment::removed("gone"))}, "\n", Origin::removed),
        line({item(DiffSegment::unchanged("c"))}, "", Origin::unchanged)},
       "a\nc"},
      {"empty unchanged text keeps its break",
       {line({item(DiffSegment::unchanged(""))}, "\n", Origin::unchanged),
        line({item(DiffSegment::unchanged("x"))}, "", Origin::unchanged)},
       "\nx"},
      {"unchanged, removed, added",
       {line({item(DiffSegment::unchanged("The ")), item(DiffSegment::removed("cat")),
              item(DiffSegment::added("dog"), "cat")},
             "\n", Origin::replaced)},
       "The dog\n"},
      {"replaced line emptied by the rewrite keeps its break",
       {line({item(DiffSegment::unchanged("a"))}, "\n", Origin::unchanged),
        line({item(DiffSegment::removed("b"))}, "\n", Origin::replaced),
        line({item(DiffSegment::unchanged("c"))}, "", Origin::unchanged)},
       "a\n\nc"},
      {"paired line without items keeps its break", {line({}, "\n", Origin::replaced)}, "\n"},
      {"added line with all items reverted gives nothing",
       {line({}, "\n", Origin::added), line({item(DiffSegment::unchanged("z"))}, "", Origin::unchanged)},
       "z"},
      {"added empty line keeps its break", {line({item(DiffSegment::added(""))}, "\n", Origin::added)}, "\n"},
  };
  for (const Row& row : rows) EXPECT_EQ(ReviewText::finalText(row.lines), row.expected) << row.name;
}

TEST(ReviewText, TheEmptiedLineOfARewriteSurvivesTheRoundTrip) {
  // Emptied lines, in the middle or at the end, must come back as empty lines after the round trip
  // through the diff.
  EXPECT_EQ(ReviewText::finalText(DiffEngine::diffLines("a\nb\nc", "a\n\nc")), "a\n\nc");
  EXPECT_EQ(ReviewText::finalText(DiffEngine::diffLines("a\nb\nc\n", "a\n\n\n")), "a\n\n\n");
}

TEST(ReviewText, RevertingAnAddedPieceWithItsOriginalChunk) {
  const DiffSegmentItem removed = item(DiffSegment::removed("cat"));
  const DiffSegmentItem added = item(DiffSegment::added("dog"), QStringLiteral("cat"), removed.id);
  const QList<DiffLine> lines = {line({item(DiffSegment::unchanged("The ")), removed, added}, "\n", Origin::replaced)};
  // With an originalChunk, the removed/added pair collapses into one unchanged item with the
  // chunk's text; it keeps the added item's id, drops both pairing fields and leaves two items on
  // the line.
  const auto reverted = ReviewText::replacingWithOriginal(lines, added.id);
  ASSERT_TRUE(reverted);
  ASSERT_EQ(reverted->at(0).items.size(), 2);
  EXPECT_EQ(reverted->at(0).items[1].id, added.id);
  EXPECT_EQ(reverted->at(0).items[1].segment, DiffSegment::unchanged("cat"));
  EXPECT_FALSE(reverted->at(0).items[1].originalChunk);
  EXPECT_FALSE(reverted->at(0).items[1].pairedRemovedId);
  EXPECT_EQ(ReviewText::finalText(*reverted), "The cat\n");
}

TEST(ReviewText, RevertingAPureInsertionRemovesItAndItsPairedItem) {
  const DiffSegmentItem removed = item(DiffSegment::removed(" "));
  const DiffSegmentItem added = item(DiffSegment::added("big "), std::nullopt, removed.id);
  const DiffSegmentItem other = item(DiffSegment::added("dog"));
  const QList<DiffLine> lines = {
      line({item(DiffSegment::unchanged("a ")), removed, added, other}, "", Origin::replaced),
      line({item(DiffSegment::added("new"))}, "", Origin::added)};
  // Without an originalChunk the added item is a pure insertion: reverting drops it together with
  // its paired removed item, leaving "a " and "dog".
  const auto reverted = ReviewText::replacingWithOriginal(lines, added.id);
  ASSERT_TRUE(reverted);
  EXPECT_EQ(reverted->at(0).items.size(), 2);
  EXPECT_EQ(ReviewText::finalText(*reverted), "a dognew");

  // The whole inserted line reverted: it gives nothing at all.
  const auto withoutLine = ReviewText::replacingWithOriginal(lines, lines[1].items[0].id);
  ASSERT_TRUE(withoutLine);
  // The reverted added line stays in the list with no items, and finalText gives nothing for it.
  EXPECT_TRUE(withoutLine->at(1).items.isEmpty());
  EXPECT_EQ(ReviewText::finalText(*withoutLine), "a big dog");
}

TEST(ReviewText, RevertingAnythingButAnAddedPieceChangesNothing) {
  const QList<DiffLine> lines = DiffEngine::diffLines("The cat sat.", "The dog sat.");
  // Unchanged and removed items from a real diff must be refused, as must an id that names no
  // item.
  for (const DiffSegmentItem& piece : lines[0].items) {
    if (piece.segment.isAdded()) continue;
    EXPECT_FALSE(ReviewText::replacingWithOriginal(lines, piece.id));
  }
  EXPECT_FALSE(ReviewText::replacingWithOriginal(lines, QUuid::createUuid()));
}

}  // namespace
}  // namespace zq
