/*
 * Runs seeded random texts through the diff engine and compares the results with an independent
 * oracle. Line shapes must match, and the rewritten side and the review's final text must equal
 * the rewrite up to canonical equivalence. The token-level edit script must equal the oracle's
 * operations under several block budgets. TextMaker builds texts from a fixed set of fragments and
 * derives rewrites from them by small edits, so most pairs share much content. Fixed seeds make
 * every failure reproducible from the printed texts and case numbers.
 */
#include <gtest/gtest.h>

#include <random>

#include "DiffOracle.h"
#include "DiffShape.h"
#include "app/diff/DiffEngine.h"
#include "app/diff/EditScript.h"
#include "app/diff/ReviewText.h"
#include "tests/support/QtPrinters.h"

namespace zq {
namespace {

using testing::DiffOracle;
using testing::diffShape;
using testing::rewrittenSide;

constexpr int kDifferentialCases = 12000;
constexpr int kLargerCases = 40;
constexpr int kScriptCases = 400;

// Pieces that random texts are made of: words, punctuation, every kind of white space the
// engine treats differently, line breaks, combining marks, emoji, and canonically equivalent
// spellings (precomposed and decomposed letters, Hangul, singleton decompositions).
const QStringList& fragments() {
  // Fragments are drawn with equal odds, so an entry that appears more than once is drawn that
  // many times as often.
  static const QStringList list = {
      QStringLiteral("a"),
      QStringLiteral("b"),
      QStringLiteral("cat"),
      QStringLiteral("dog"),
      QStringLiteral("sat."),
      QStringLiteral("sat,"),
      QStringLiteral(" "),
      QStringLiteral(" "),
      QStringLiteral(" "),
      QStringLiteral("  "),
      QStringLiteral("\t"),
      QStringLiteral("\n"),
      QStringLiteral("\n"),
      QStringLiteral("\r\n"),
      QStringLiteral("\r"),
      QStringLiteral("\u000b"),
      QStringLiteral("\u000c"),
      QStringLiteral("\u0085"),
      QStringLiteral("\u00a0"),
      QStringLiteral("\u2028"),
      QStringLiteral("\u2029"),
      QStringLiteral("\u3000"),
      QStringLiteral("\u2000"),
      QStringLiteral("\u2002"),
      QStringLiteral("e\u0301"),
      QStringLiteral("\u00e9"),
      QStringLiteral("\u0301"),
      QStringLiteral("\u00c5"),
      QStringLiteral("A\u030a"),
      QStringLiteral("\u212b"),
      QStringLiteral("\u1100\u1161"),
      QStringLiteral("\uac00"),
      QStringLiteral("\U0001F44D"),
      QStringLiteral("\U0001F44D\U0001F3FD"),
      QStringLiteral("\U0001F468\u200d\U0001F469\u200d\U0001F467"),
      QStringLiteral("\U0001F1EB\U0001F1F7"),
  };
  return list;
}

// Canonically equivalent spellings, swapped in by mutations.
QString equivalentOf(const QString& fragment) {
  static const QList<QStringList> groups = {
      {QStringLiteral("e\u0301"), QStringLiteral("\u00e9")},
      {QStringLiteral("\u00c5"), QStringLiteral("A\u030a"), QStringLiteral("\u212b")},
      {QStringLiteral("\u1100\u1161"), QStringLiteral("\uac00")},
      {QStringLiteral("\u2000"), QStringLiteral("\u2002")},
  };
  for (const QStringList& group : groups) {
    const qsizetype at = group.indexOf(fragment);
    if (at >= 0) return group[(at + 1) % group.size()];
  }
  return fragment;
}

class TextMaker {
 public:
  explicit TextMaker(std::uint32_t seed) : rng_(seed) {}

  QStringList pieces(int maxCount) {
    QStringList out;
    // The count runs from 0 to maxCount inclusive, so empty texts occur.
    const int count = pick(maxCount + 1);
    for (int k = 0; k < count; ++k) out.push_back(fragments()[pick(fragments().size())]);
    return out;
  }

  // Mostly a light edit of the original, sometimes something unrelated.
  QStringList rewrite(const QStringList& original, int maxCount) {
    // One time in five the result ignores the original entirely.
    if (pick(5) == 0) return pieces(maxCount);
    QStringList out = original;
    const int edits = 1 + pick(3);
    for (int e = 0; e < edits; ++e) {
      // On an empty list only insertion has effect, at position 0; the other edits are skipped.
      const int at = out.isEmpty() ? 0 : pick(out.size());
      switch (pick(4)) {
        case 0:
          out.insert(at, fragments()[pick(fragments().size())]);
          break;
        case 1:
          if (!out.isEmpty()) out.removeAt(at);
          break;
        case 2:
          if (!out.isEmpty()) out[at] = fragments()[pick(fragments().size())];
          break;
        default:
          // Swaps in a canonically equivalent spelling, which the engine must treat as no change.
          if (!out.isEmpty()) out[at] = equivalentOf(out[at]);
          break;
      }
    }
    return out;
  }

  // Uniform over 0 to bound - 1, so bound must be positive. Every call here ensures this: the
  // fragment list is fixed and non-empty, and out is checked before pick(out.size()).
  int pick(qsizetype bound) { return static_cast<int>(std::uniform_int_distribution<qsizetype>(0, bound - 1)(rng_)); }

 private:
  std::mt19937 rng_;
};

// Compares the engine's lines with the oracle's by shape only, since ids differ on every run. It
// then checks that the rewritten side rebuilds the rewrite after NFC, so either spelling of an
// equivalent text passes. ASSERT returns only from here, so callers stop their loops with
// HasFatalFailure.
void expectSameAsOracle(const QString& original, const QString& rewritten) {
  const QList<DiffLine> lines = DiffEngine::diffLines(original, rewritten);
  ASSERT_EQ(diffShape(lines), diffShape(DiffOracle::diffLines(original, rewritten)))
      << "original " << ::testing::PrintToString(original) << " rewritten " << ::testing::PrintToString(rewritten);
  ASSERT_EQ(rewrittenSide(lines).normalized(QString::NormalizationForm_C),
            rewritten.normalized(QString::NormalizationForm_C));
}

// Applying an unreverted review gives the rewrite: every line break, empty replaced lines too.
TEST(DiffDifferential, FinalTextOfEveryDiffIsTheRewrite) {
  // Same seed and same sequence of calls as the next test, so both see the same text pairs.
  TextMaker maker(20240611);
  for (int k = 0; k < kDifferentialCases; ++k) {
    const QStringList originalPieces = maker.pieces(10);
    const QString original = originalPieces.join(QString());
    const QString rewritten = maker.rewrite(originalPieces, 10).join(QString());
    ASSERT_EQ(
        ReviewText::finalText(DiffEngine::diffLines(original, rewritten)).normalized(QString::NormalizationForm_C),
        rewritten.normalized(QString::NormalizationForm_C))
        << "original " << ::testing::PrintToString(original) << " rewritten " << ::testing::PrintToString(rewritten);
  }
}

TEST(DiffDifferential, SmallRandomTextsMatchTheOracle) {
  TextMaker maker(20240611);
  for (int k = 0; k < kDifferentialCases; ++k) {
    const QStringList original = maker.pieces(10);
    const QStringList rewritten = maker.rewrite(original, 10);
    expectSameAsOracle(original.join(QString()), rewritten.join(QString()));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Paragraphs long enough for the bit rows to span several machine words.
TEST(DiffDifferential, LongerParagraphsMatchTheOracle) {
  TextMaker maker(7);
  for (int k = 0; k < kLargerCases; ++k) {
    QStringList original = maker.pieces(300);
    QStringList rewritten = original;
    // Each round edits the previous rewrite, piling up changes against the original.
    for (int e = 0; e < 1 + maker.pick(30); ++e) rewritten = maker.rewrite(rewritten, 300);
    expectSameAsOracle(original.join(QString()), rewritten.join(QString()));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// The walk on integer tokens against the full table: the small-table path, and the bit rows
// with tiny blocks so the checkpointed recomputation runs through many blocks, with mixes of
// frequent and rare tokens.
TEST(DiffDifferential, EditScriptMatchesTheFullTable) {
  std::mt19937 rng(99);
  const std::size_t budgets[] = {8, 200, 4096, EditScript::kDefaultBlockBytes};
  for (int k = 0; k < kScriptCases; ++k) {
    // One token in three is drawn from 0 to 2, making those frequent, and the rest come from an
    // alphabet of 2 to 61 tokens.
    const int alphabet = 2 + static_cast<int>(rng() % 60);
    auto sequence = [&](std::size_t length) {
      std::vector<std::int32_t> s(length);
      for (auto& x : s)
        x = rng() % 3 == 0 ? static_cast<std::int32_t>(rng() % 3) : static_cast<std::int32_t>(rng() % alphabet);
      return s;
    };
    std::vector<std::int32_t> a = sequence(rng() % 260);
    // Half the time b starts as a copy of a, then about a quarter of its tokens are redrawn,
    // leaving long shared runs.
    std::vector<std::int32_t> b = rng() % 2 ? sequence(rng() % 260) : a;
    for (auto& x : b) {
      if (rng() % 4 == 0) x = static_cast<std::int32_t>(rng() % alphabet);
    }
    const std::vector<OpKind> expected = DiffOracle::operations(a, b);
    ASSERT_EQ(EditScript::compute(a, b), expected) << "case " << k;
    for (std::size_t budget : budgets) {
      // Each case runs once with defaults and again per block budget; the 8-byte budget forces
      // many tiny blocks, and every run must reproduce the oracle's operations exactly.
      ASSERT_EQ(EditScript::compute(a, b, budget, 0), expected) << "case " << k << " budget " << budget;
    }
  }
}

}  // namespace
}  // namespace zq
