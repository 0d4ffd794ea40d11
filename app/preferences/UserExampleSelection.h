#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "app/preferences/ExampleCandidate.h"

namespace zq {

// Picks the user's own past rewrites to send as examples with a rewrite request, and writes them
// as JSON text. Pure functions; the history store reads the candidates and calls these.
class UserExampleSelection {
 public:
  // Originals longer than this many user-perceived characters are never sent.
  static constexpr qsizetype kMaxOriginalGraphemes = 5000;
  // How many of the host's newest rows are candidates.
  static constexpr int kHostCandidateLimit = 200;
  // How many rows beyond the request's limit are read from the whole history.
  static constexpr int kRecentCandidateExtra = 100;

  // Grapheme clusters in text, counting no further than stopAfter + 1 (enough to compare with a
  // limit without walking a huge text to its end).
  static qsizetype graphemeCount(const QString& text, qsizetype stopAfter);
  static bool isOriginalSendable(const QString& originalText);

  // A row's stored trait text as a set: split at ",", pieces trimmed of spaces and tabs (not line
  // breaks), empty pieces dropped.
  static QSet<QString> rowTraitSet(const std::optional<QString>& writingTraits);
  // The request's traits: absent without a list, else its identifiers that are not empty text.
  static std::optional<QSet<QString>> desiredTraitSet(const std::optional<QStringList>& writingTraitIDs);

  // Walks the passes in order and answers the picked rows, at most limit of them, none twice.
  // Trait matching is on when desired exists and is not empty. Candidates must already be free
  // of originals that are too long, newest first.
  static std::vector<ExampleCandidate> select(const std::vector<ExampleCandidate>& hostCandidates,
                                              const std::vector<ExampleCandidate>& recentCandidates,
                                              const std::optional<QSet<QString>>& desired, int limit);

  // The picked rows as a compact JSON array without "isLiked"; "[]" if encoding fails.
  static QString encode(const std::vector<ExampleCandidate>& picked);
};

}  // namespace zq
