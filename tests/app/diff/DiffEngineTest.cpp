/*
 * Pins the engine's line and word splitting on hand-picked cases by comparing each result's shape
 * strings with an expected list. It also checks ids, pairing and equality in the result model.
 * Each shape gives a line's kind, its break (a newline, or empty on the last line) and its items:
 * = unchanged, - removed, + added. An added item can carry, in angle brackets, the original chunk
 * and the position of the removed item it pairs with.
 */
#include "app/diff/DiffEngine.h"

#include <gtest/gtest.h>

#include <QSet>

#include "DiffShape.h"
#include "tests/support/QtPrinters.h"

namespace zq {
namespace {

using testing::diffShape;
using testing::rewrittenSide;

struct Case {
  const char* name;
  QString original;
  QString rewritten;
  QStringList shape;
};

// Lets gtest print a case by its name instead of its contents.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DiffEngineCases : public ::testing::TestWithParam<Case> {};

TEST_P(DiffEngineCases, GivesTheExpectedLines) {
  const Case& c = GetParam();
  EXPECT_EQ(diffShape(DiffEngine::diffLines(c.original, c.rewritten)), c.shape);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, DiffEngineCases,
    ::testing::Values(
        Case{"BothEmpty", "", "", {}}, Case{"Same", "same", "same", {"unchanged '': ='same'"}},
        Case{"OneWordReplaced", "a b", "a c", {"replaced '': ='a ' -'b' +'c'<'b'@1>"}},
        Case{"SecondLineReplaced", "a\nb", "a\nc", {"unchanged \"\\n\": ='a'", "replaced '': -'b' +'c'<'b'@0>"}},
        Case{"AllAdded", "", "abc", {"added '': +'abc'"}}, Case{"AllRemoved", "abc", "", {"removed '': -'abc'"}},
        Case{"FinalBreakGivesEmptyLastLine", "a\n", "a\n", {"unchanged \"\\n\": ='a'", "unchanged '': =''"}},
        Case{"OnlyTheEndingDiffers", "abc", "abc\n", {"replaced \"\\n\": ='abc'", "added '': +''"}},
        Case{"LastLineDropped", "a\nb", "a", {"replaced '': ='a'", "removed '': -'b'"}},
        Case{"PureInsertionHasNoChunk", "a c", "a b c", {"replaced '': ='a ' +'b ' ='c'"}},
        Case{"WhiteSpaceRunsAreTokens", "one two", "one  two", {"replaced '': ='one' -' ' +'  '<' '@1> ='two'"}},
        Case{"PunctuationStaysWithItsWord",
             "The cat sat.",
             "The dog sat.",
             {"replaced '': ='The ' -'cat' +'dog'<'cat'@1> =' sat.'"}},
        Case{"BridgeJoinsNeighbouringChanges",
             "The cat sat.",
             "The dog sat,",
             {"replaced '': ='The ' -'cat sat.' +'dog sat,'<'cat sat.'@1>"}},
        Case{"BridgesChainPassAfterPass", "a b c d", "w x y z", {"replaced '': -'a b c d' +'w x y z'<'a b c d'@0>"}},
        Case{"CrLfIsNoLineBreak", "a\r\nb", "a\r\nc", {"replaced '': ='a\\r\\n' -'b' +'c'<'b'@1>"}},
        Case{"LoneCrIsNoLineBreak", "a\rb", "a\rc", {"replaced '': ='a\\r' -'b' +'c'<'b'@1>"}},
        Case{"ExtraRemovedLineStandsAlone", "x\ny", "z", {"replaced '': -'x' +'z'<'x'@0>", "removed '': -'y'"}},
        Case{"ExtraInsertedLineStandsAlone", "x", "y\nz", {"replaced \"\\n\": -'x' +'y'<'x'@0>", "added '': +'z'"}},
        Case{"PairedEmptyLinesHaveNoItems",
             "z\n\nw",
             "q\n",
             {"replaced \"\\n\": -'z' +'q'<'z'@0>", "replaced '':", "removed '': -'w'"}},
        Case{"CanonicallyEquivalentLinesAreUnchanged",
             "caf\u00e9\nx",
             "cafe\u0301\nx",
             {"unchanged \"\\n\": ='caf\\u00e9'", "unchanged '': ='x'"}},
        Case{"CanonicallyEquivalentWordsMatch", "\u00c5 a", "A\u030a b", {"replaced '': ='\\u00c5 ' -'a' +'b'<'a'@1>"}},
        Case{"VerticalTabIsNoWordSpace",
             "x\u000by",
             "x\u000bz",
             {"replaced '': -'x\\u000by' +'x\\u000bz'<'x\\u000by'@0>"}},
        Case{
            "NextLineIsNoWordSpace", "x\u0085y", "x\u0085z", {"replaced '': -'x\\u0085y' +'x\\u0085z'<'x\\u0085y'@0>"}},
        Case{"NoBreakSpaceIsWordSpace", "x\u00a0y", "x\u00a0z", {"replaced '': ='x\\u00a0' -'y' +'z'<'y'@1>"}},
        Case{"LineSeparatorSplitsWordsNotLines", "x\u2028y", "x\u2028z", {"replaced '': ='x\\u2028' -'y' +'z'<'y'@1>"}},
        Case{"ReplacedByEmptyLineKeepsItsBreak",
             "a\nb\nc",
             "a\n\nc",
             {"unchanged \"\\n\": ='a'", "replaced \"\\n\": -'b'", "unchanged '': ='c'"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Two runs on the same input give the same shape but fresh ids. Every line and item id across both
// runs is distinct, so the runs compare unequal while each equals itself.
TEST(DiffEngine, EveryRunMakesNewIdsAndPairsTheFirstRemovedItem) {
  const QString original = QStringLiteral("one two three\nfour");
  const QString rewritten = QStringLiteral("one 2 three\nfive");
  const QList<DiffLine> first = DiffEngine::diffLines(original, rewritten);
  const QList<DiffLine> second = DiffEngine::diffLines(original, rewritten);
  ASSERT_EQ(diffShape(first), diffShape(second));
  QSet<QUuid> ids;
  int count = 0;
  for (const QList<DiffLine>* run : {&first, &second}) {
    for (const DiffLine& line : *run) {
      ids.insert(line.id);
      ++count;
      for (const DiffSegmentItem& item : line.items) {
        ids.insert(item.id);
        ++count;
      }
    }
  }
  EXPECT_EQ(ids.size(), count);
  EXPECT_NE(first, second);
  EXPECT_EQ(first, first);
  // The first line is ='one ', -'two', +'2', =' three', so the added item at index 2 pairs with
  // the removed item at index 1.
  ASSERT_EQ(first[0].items.size(), 4);
  EXPECT_EQ(first[0].items[2].pairedRemovedId, first[0].items[1].id);
}

// Segment text and the original chunk compare by canonical equivalence, but the kind, the letters
// and whether a chunk is present still count.
TEST(DiffEngine, ModelEqualityIsCanonical) {
  const DiffSegment precomposed = DiffSegment::unchanged(QStringLiteral("caf\u00e9"));
  EXPECT_EQ(precomposed, DiffSegment::unchanged(QStringLiteral("cafe\u0301")));
  EXPECT_NE(precomposed, DiffSegment::added(QStringLiteral("caf\u00e9")));
  EXPECT_NE(precomposed, DiffSegment::unchanged(QStringLiteral("cafe")));
  const QUuid id = QUuid::createUuid();
  DiffSegmentItem a{id, DiffSegment::added(QStringLiteral("x")), QStringLiteral("\u00c5"), id};
  DiffSegmentItem b{id, DiffSegment::added(QStringLiteral("x")), QStringLiteral("A\u030a"), id};
  EXPECT_EQ(a, b);
  b.originalChunk.reset();
  EXPECT_NE(a, b);
}

// The origin of each line lets the rewritten text be rebuilt exactly, breaks included, also
// where a rewritten line became empty.
TEST(DiffEngine, OriginsRebuildTheRewrittenText) {
  const QString rewrittenTexts[] = {QStringLiteral("a\n\nc"), QStringLiteral("\n\n"), QStringLiteral("x\n"),
                                    QStringLiteral(""), QStringLiteral("a\r\n\nb\n")};
  for (const QString& rewritten : rewrittenTexts) {
    // Compared exactly, without normalization, so \r\n and runs of empty lines must come back
    // character for character.
    EXPECT_EQ(rewrittenSide(DiffEngine::diffLines(QStringLiteral("a\nb\nc"), rewritten)), rewritten);
  }
}

}  // namespace
}  // namespace zq
