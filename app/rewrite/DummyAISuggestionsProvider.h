#pragma once

#include <QList>
#include <QRandomGenerator>
#include <QStringList>

#include "app/rewrite/AISuggestionsProvider.h"

namespace zq {

class DesiredWritingTraitStore;

// A stand-alone provider that needs no backend: four labelled variants of the selected text with
// random rankings, ordered by a reciprocal-rank fusion of the four rankings. Nothing in the
// application selects it; it feeds the suggestions table during development.
class DummyAISuggestionsProvider final : public AISuggestionsProvider {
 public:
  static const QStringList kVariantSuffixes;  // " (clarity)", " (natural)", " (simplified)", " (concise)"
  static constexpr int kMinRanking = 70;
  static constexpr int kMaxRanking = 100;  // inclusive
  static constexpr double kReciprocalRankOffset = 60.0;
  static constexpr double kTotalScale = 100000.0;

  // Both must outlive the provider.
  explicit DummyAISuggestionsProvider(DesiredWritingTraitStore& traits,
                                      QRandomGenerator& random = *QRandomGenerator::global());

  QCoro::Task<SuggestionFetchResult> fetchSuggestions(CapturedText captured, std::optional<QString> hostAppId,
                                                      std::optional<QString> hostAppName) override;

  // Orders suggestions by the fused ranks of their four rankings: each gets a fresh id and a total
  // of its fused score times kTotalScale (cut toward zero); the list comes back by total, highest
  // first, equal totals in their given order.
  static QList<Suggestion> rankedByReciprocalRanks(const QList<Suggestion>& suggestions);
  // Adds 1 / (place + kReciprocalRankOffset) to the score of each listed position, where place
  // counts from 1 along `ordering` (a list of positions into `scores`).
  static void addReciprocalRanks(const QList<qsizetype>& ordering, QList<double>& scores);

 private:
  DesiredWritingTraitStore& traits_;
  QRandomGenerator& random_;
};

}  // namespace zq
