/*
 * Produces fake suggestions without any backend. fetchSuggestions appends each of four suffixes to
 * the selected text and gives every variant random rankings from 70 to 100. It then ranks the
 * variants by reciprocal rank fusion. Each of the four rankings yields an ordering that adds 1 /
 * (place + 60) to a score per variant; the scores are scaled into integer totals and sorted. The
 * coroutine returns without suspending.
 */
#include "app/rewrite/DummyAISuggestionsProvider.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "app/preferences/DesiredWritingTraitStore.h"

namespace zq {
namespace {

// Positions 0..n-1, ordered by one ranking from highest to lowest; ties keep their position order.
QList<qsizetype> orderingBy(const QList<Suggestion>& suggestions, qint64 Suggestion::Rankings::*ranking) {
  QList<qsizetype> positions(suggestions.size());
  std::iota(positions.begin(), positions.end(), 0);
  std::stable_sort(positions.begin(), positions.end(), [&](qsizetype a, qsizetype b) {
    // Higher ranking comes first, and the stable sort keeps the earlier position on ties.
    return suggestions[a].rankings.*ranking > suggestions[b].rankings.*ranking;
  });
  return positions;
}

}  // namespace

const QStringList DummyAISuggestionsProvider::kVariantSuffixes{
    QStringLiteral(" (clarity)"), QStringLiteral(" (natural)"), QStringLiteral(" (simplified)"),
    QStringLiteral(" (concise)")};

DummyAISuggestionsProvider::DummyAISuggestionsProvider(DesiredWritingTraitStore& traits, QRandomGenerator& random)
    : traits_(traits), random_(random) {}

QCoro::Task<SuggestionFetchResult> DummyAISuggestionsProvider::fetchSuggestions(CapturedText captured,
                                                                                std::optional<QString>,
                                                                                std::optional<QString>) {
  // The trait IDs are read once per fetch and shared by all four variants.
  const QStringList traitIDs = traits_.promptTraitIDs();
  QList<Suggestion> variants;
  for (const QString& suffix : kVariantSuffixes) {
    Suggestion::Rankings rankings;
    // bounded's upper limit is exclusive, hence the +1 to include 100.
    rankings.clarity = random_.bounded(kMinRanking, kMaxRanking + 1);
    rankings.naturalness = random_.bounded(kMinRanking, kMaxRanking + 1);
    rankings.simplicity = random_.bounded(kMinRanking, kMaxRanking + 1);
    rankings.conciseness = random_.bounded(kMinRanking, kMaxRanking + 1);
    // The total starts at 0; rankedByReciprocalRanks fills in the real total.
    variants.append(Suggestion::make(captured.selectedText + suffix, rankings, 0, traitIDs));
  }
  co_return SuggestionFetchResult::success(rankedByReciprocalRanks(variants));
}

QList<Suggestion> DummyAISuggestionsProvider::rankedByReciprocalRanks(const QList<Suggestion>& suggestions) {
  // Scores are indexed by each suggestion's original position.
  QList<double> scores(suggestions.size(), 0.0);
  for (qint64 Suggestion::Rankings::*ranking :
       {&Suggestion::Rankings::clarity, &Suggestion::Rankings::naturalness, &Suggestion::Rankings::simplicity,
        &Suggestion::Rankings::conciseness}) {
    addReciprocalRanks(orderingBy(suggestions, ranking), scores);
  }
  QList<Suggestion> ranked;
  for (qsizetype i = 0; i < suggestions.size(); ++i) {
    const Suggestion& s = suggestions[i];
    // A suggestion first in all four orderings scores 4/61 ≈ 0.0655738; times 100000 that is
    // 6557.38, truncated to 6557.
    ranked.append(
        Suggestion::make(s.text, s.rankings, static_cast<qint64>(std::trunc(scores[i] * kTotalScale)), s.traitIDs));
  }
  // The stable sort keeps the input order among equal totals.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const Suggestion& a, const Suggestion& b) { return a.total > b.total; });
  return ranked;
}

void DummyAISuggestionsProvider::addReciprocalRanks(const QList<qsizetype>& ordering, QList<double>& scores) {
  for (qsizetype place = 0; place < ordering.size(); ++place) {
    // place + 1 makes first place add 1/61, second 1/62, and so on.
    scores[ordering[place]] += 1.0 / (static_cast<double>(place + 1) + kReciprocalRankOffset);
  }
}

}  // namespace zq
