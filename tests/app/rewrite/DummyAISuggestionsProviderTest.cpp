/*
 * Checks the dummy provider's reciprocal-rank fusion and its seeded fetches. The helpers reduce a
 * ranked list to its totals or texts, and variants builds inputs named s0, s1 and so on, so each
 * output can be traced back to its input position. The ranking tests call the static functions on
 * fixed rankings. The fixture test drives fetchSuggestions through runTask under 40 seeds, checks
 * what every result must hold, then shows that two generators with the same seed give the same
 * rankings.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "app/rewrite/DummyAISuggestionsProvider.h"
#include "tests/app/rewrite/SuggestionsProviderFixture.h"

namespace zq {
namespace {

using Dummy = DummyAISuggestionsProvider;

QList<qint64> totals(const QList<Suggestion>& list) {
  QList<qint64> out;
  for (const Suggestion& s : list) out << s.total;
  return out;
}

QStringList texts(const QList<Suggestion>& list) {
  QStringList out;
  for (const Suggestion& s : list) out << s.text;
  return out;
}

// Each input gets total 0 and the single trait natural, so only its rankings and its
// position-bearing text differ.
QList<Suggestion> variants(const QList<Suggestion::Rankings>& rankings) {
  QList<Suggestion> list;
  for (qsizetype i = 0; i < rankings.size(); ++i) {
    list << Suggestion::make(QStringLiteral("s%1").arg(i), rankings[i], 0, {QStringLiteral("natural")});
  }
  return list;
}

TEST(DummyRankingTest, EqualRankingsKeepTheirOrderAndGiveTheEdgeTotals) {
  const QList<Suggestion> input = variants({{80, 80, 80, 80}, {80, 80, 80, 80}, {80, 80, 80, 80}, {80, 80, 80, 80}});
  // With every ranking tied, ties keep input order in all four orderings, so s0 takes first place
  // four times.
  const QList<Suggestion> ranked = Dummy::rankedByReciprocalRanks(input);
  // 4/61, 4/62, 4/63 and 4/64 of 100000, cut toward zero.
  EXPECT_EQ(totals(ranked), (QList<qint64>{6557, 6451, 6349, 6250}));
  EXPECT_EQ(texts(ranked), (QStringList{"s0", "s1", "s2", "s3"}));
  for (qsizetype i = 0; i < ranked.size(); ++i) {
    EXPECT_NE(ranked[i].id, input[i].id);  // rebuilt with fresh ids
    EXPECT_EQ(ranked[i].rankings, input[i].rankings);
    EXPECT_EQ(ranked[i].traitIDs, input[i].traitIDs);
  }
}

// Worked through: s1 scores 2/62 + 1/63 + 1/64, about 0.063756, and s0 scores 1/62 + 3/63, about
// 0.063748, so truncation to 6375 and 6374 still puts s1 ahead. In the first ordering s0 and s2
// tie at 70, and s0, listed first, keeps third place.
TEST(DummyRankingTest, FusesTheFourOrderingsWithStableTies) {
  // Places per ordering: s0 3,3,2,3; s1 2,2,3,4; s2 4,4,4,2; s3 1,1,1,1.
  const QList<Suggestion> ranked = Dummy::rankedByReciprocalRanks(
      variants({{70, 70, 70, 70}, {80, 90, 70, 70}, {70, 70, 70, 99}, {100, 100, 100, 100}}));
  EXPECT_EQ(texts(ranked), (QStringList{"s3", "s1", "s0", "s2"}));
  EXPECT_EQ(totals(ranked), (QList<qint64>{6557, 6375, 6374, 6300}));

  QList<double> scores{0, 0, 0};
  // The list is an ordering of indices: the index at position p, counting from 0, gets 1/(61 + p),
  // so index 2, listed first, gets 1/61.
  Dummy::addReciprocalRanks({2, 0, 1}, scores);
  EXPECT_DOUBLE_EQ(scores[2], 1 / 61.0);
  EXPECT_DOUBLE_EQ(scores[0], 1 / 62.0);
  EXPECT_DOUBLE_EQ(scores[1], 1 / 63.0);
}

class DummyProviderTest : public testsupport::SuggestionsProviderFixture {};

TEST_F(DummyProviderTest, SeededFetchesGiveFourSortedVariants) {
  traits.saveDesiredWritingTraitIDs({QStringLiteral("concise")}, false);
  const QSet<QString> expectedTexts{"Hi there (clarity)", "Hi there (natural)", "Hi there (simplified)",
                                    "Hi there (concise)"};
  // Whatever the seed, the four texts are the input tagged with each trait name, while every
  // suggestion carries the saved trait IDs.
  for (quint32 seed = 1; seed <= 40; ++seed) {
    QRandomGenerator random(seed);
    Dummy dummy(traits, random);
    const auto result = testsupport::runTask(
        dummy.fetchSuggestions(CapturedText::selectionOnly(QStringLiteral("Hi there")), std::nullopt, std::nullopt));
    ASSERT_TRUE(result.has_value());
    const QList<Suggestion>& list = result->suggestions;
    ASSERT_EQ(list.size(), 4);
    const QStringList made = texts(list);
    EXPECT_EQ(QSet<QString>(made.begin(), made.end()), expectedTexts);
    const QList<qint64> t = totals(list);
    EXPECT_TRUE(std::is_sorted(t.begin(), t.end(), std::greater<>())) << seed;
    for (const Suggestion& s : list) {
      // The all-tie totals bound every fused total: 4/61 is the most a suggestion can score and
      // 4/64 the least.
      EXPECT_GE(s.total, 6250) << seed;
      EXPECT_LE(s.total, 6557) << seed;
      for (qint64 r : {s.rankings.clarity, s.rankings.naturalness, s.rankings.simplicity, s.rankings.conciseness}) {
        EXPECT_GE(r, 70);
        EXPECT_LE(r, 100);
      }
      EXPECT_EQ(s.traitIDs, QStringList{"concise"});
    }
    EXPECT_FALSE(result->statusMessage);
    EXPECT_FALSE(result->isRetryable);
    EXPECT_FALSE(result->errorCode);
    EXPECT_FALSE(result->failureKind);
  }
  // The same seed gives the same rankings.
  QRandomGenerator a(7), b(7);
  Dummy first(traits, a), second(traits, b);
  const auto one = testsupport::runTask(first.fetchSuggestions(CapturedText::selectionOnly("x"), {}, {}));
  const auto two = testsupport::runTask(second.fetchSuggestions(CapturedText::selectionOnly("x"), {}, {}));
  ASSERT_TRUE(one && two);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(one->suggestions[i].rankings, two->suggestions[i].rankings);
}

}  // namespace
}  // namespace zq
