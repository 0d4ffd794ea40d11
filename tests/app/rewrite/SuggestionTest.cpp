/*
 * Checks that Suggestion equality compares every field, the id included, so equal content with
 * another id is a different suggestion, and that make() gives each call a fresh, non-null id. Also
 * checks that a successful fetch result holds only its suggestions, with every failure field empty
 * and isRetryable false.
 */
#include <gtest/gtest.h>

#include "app/rewrite/Suggestion.h"
#include "app/rewrite/SuggestionFetchResult.h"

namespace zq {
namespace {

TEST(SuggestionTest, EqualOnlyWhenEveryFieldIs) {
  const Suggestion base = Suggestion::make(QStringLiteral("Hello."), {90, 80, 70, 100}, 6557,
                                           {QStringLiteral("natural"), QStringLiteral("friendly")});
  EXPECT_EQ(base, base);
  EXPECT_FALSE(base.id.isNull());

  Suggestion freshId = base;
  freshId.id = QUuid::createUuid();
  EXPECT_NE(freshId, base);  // same content, another suggestion

  Suggestion reordered = base;
  // The same traits in another order are unequal, so trait order counts.
  reordered.traitIDs = {QStringLiteral("friendly"), QStringLiteral("natural")};
  EXPECT_NE(reordered, base);

  Suggestion ranked = base;
  ranked.rankings.conciseness = 99;
  EXPECT_NE(ranked, base);
  EXPECT_NE(ranked.rankings, base.rankings);
  EXPECT_EQ((Suggestion::Rankings{1, 2, 3, 4}), (Suggestion::Rankings{1, 2, 3, 4}));

  Suggestion totalled = base;
  totalled.total = 0;
  EXPECT_NE(totalled, base);
  Suggestion retexted = base;
  retexted.text = QStringLiteral("Hello!");
  EXPECT_NE(retexted, base);

  // Two calls with identical arguments still give different ids.
  EXPECT_NE(Suggestion::make("a", {}, 0, {}).id, Suggestion::make("a", {}, 0, {}).id);
}

TEST(SuggestionTest, SuccessCarriesNoFailureFields) {
  const Suggestion s = Suggestion::make(QStringLiteral("x"), {}, 0, {});
  const SuggestionFetchResult result = SuggestionFetchResult::success({s});
  EXPECT_EQ(result.suggestions, QList<Suggestion>{s});
  EXPECT_FALSE(result.statusMessage);
  EXPECT_FALSE(result.isRetryable);
  EXPECT_FALSE(result.errorCode);
  EXPECT_FALSE(result.failureKind);
}

}  // namespace
}  // namespace zq
