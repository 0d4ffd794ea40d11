/*
 * Chooses which of the user's past rewrites go out as examples: candidate rows from the host app
 * and from recent history go through a fixed sequence of passes, each asking for one list, one
 * trait condition and one liked state, until the limit fills; the picked rows are then encoded as
 * compact JSON. Trait text is split into sets once per call, and a shared id set keeps a row that
 * fits several passes from being picked twice.
 */
#include "app/preferences/UserExampleSelection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <unordered_set>

#include "app/preferences/LocalRewriteExportRow.h"
#include "platform/foundation/TextMetrics.h"

namespace zq {
namespace {

// Returned by encode when the JSON bytes do not decode as UTF-8 or come out empty.
constexpr auto kEmptyAnswer = "[]";

// How a row's trait set must relate to the request's: equal, sharing nothing while not empty,
// empty, or no requirement.
enum class TraitCondition { EqualToDesired, DisjointFromDesired, Empty, Any };
enum class List { Host, Recent };

struct Pass {
  List list;
  TraitCondition traits;
  bool liked;
};

// Same traits first (host, then everywhere), then host rows with unrelated traits, then anything
// recent; liked before not liked at every step.
constexpr Pass kPassesWithTraits[] = {
    {List::Host, TraitCondition::EqualToDesired, true},
    {List::Host, TraitCondition::EqualToDesired, false},
    {List::Recent, TraitCondition::EqualToDesired, true},
    {List::Recent, TraitCondition::EqualToDesired, false},
    {List::Host, TraitCondition::DisjointFromDesired, true},
    {List::Host, TraitCondition::DisjointFromDesired, false},
    {List::Recent, TraitCondition::Any, true},
    {List::Recent, TraitCondition::Any, false},
};

// Used when the request has no traits: rows without traits first, host then recent, then anything
// recent.
constexpr Pass kPassesWithoutTraits[] = {
    {List::Host, TraitCondition::Empty, true},   {List::Host, TraitCondition::Empty, false},
    {List::Recent, TraitCondition::Empty, true}, {List::Recent, TraitCondition::Empty, false},
    {List::Recent, TraitCondition::Any, true},   {List::Recent, TraitCondition::Any, false},
};

// Covers tab and the Unicode space separators; line breaks such as '\n' are not in
// Separator_Space, so they survive trimming.
bool isSpaceOrTab(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

QString trimSpacesAndTabs(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isSpaceOrTab(text.at(begin))) ++begin;
  while (end > begin && isSpaceOrTab(text.at(end - 1))) --end;
  return text.mid(begin, end - begin);
}

bool meets(TraitCondition condition, const QSet<QString>& rowTraits, const QSet<QString>& desired) {
  switch (condition) {
    case TraitCondition::EqualToDesired:
      return rowTraits == desired;
    case TraitCondition::DisjointFromDesired:
      // The non-empty test matters: a traitless row shares nothing with any set and would
      // otherwise land in this pass.
      return !rowTraits.isEmpty() && !rowTraits.intersects(desired);
    case TraitCondition::Empty:
      return rowTraits.isEmpty();
    case TraitCondition::Any:
      return true;
  }
  // Reached only for a value outside the enum.
  return false;
}

}  // namespace

qsizetype UserExampleSelection::graphemeCount(const QString& text, qsizetype stopAfter) {
  return zq::graphemeCount(text, stopAfter);
}

bool UserExampleSelection::isOriginalSendable(const QString& originalText) {
  // A grapheme takes at least one UTF-16 unit, so short texts need no segmentation.
  if (originalText.size() <= kMaxOriginalGraphemes) return true;
  // Example: 3000 emoji written as surrogate pairs fill 6000 UTF-16 units but count 3000
  // graphemes, so the text is still sendable; counting stops after 5001, so a huge text is never
  // walked whole.
  return graphemeCount(originalText, kMaxOriginalGraphemes) <= kMaxOriginalGraphemes;
}

QSet<QString> UserExampleSelection::rowTraitSet(const std::optional<QString>& writingTraits) {
  QSet<QString> traits;
  if (!writingTraits || writingTraits->isEmpty()) return traits;
  for (const QString& piece : writingTraits->split(u',', Qt::SkipEmptyParts)) {
    QString trimmed = trimSpacesAndTabs(piece);
    if (!trimmed.isEmpty()) traits.insert(std::move(trimmed));
  }
  return traits;
}

std::optional<QSet<QString>> UserExampleSelection::desiredTraitSet(const std::optional<QStringList>& writingTraitIDs) {
  if (!writingTraitIDs) return std::nullopt;
  QSet<QString> desired;
  for (const QString& id : *writingTraitIDs) {
    // An empty list answers an empty set, not no value; select then treats it like no traits.
    if (!id.isEmpty()) desired.insert(id);
  }
  return desired;
}

std::vector<ExampleCandidate> UserExampleSelection::select(const std::vector<ExampleCandidate>& hostCandidates,
                                                           const std::vector<ExampleCandidate>& recentCandidates,
                                                           const std::optional<QSet<QString>>& desired, int limit) {
  std::vector<ExampleCandidate> picked;
  if (limit <= 0) return picked;

  // desiredSet stays empty when matching is off; the passes used then test only Empty and Any,
  // which never read it.
  const bool matchTraits = desired && !desired->isEmpty();
  const QSet<QString> desiredSet = matchTraits ? *desired : QSet<QString>();
  // Each row's trait set is the same in every pass, so split it once.
  auto traitSets = [](const std::vector<ExampleCandidate>& rows) {
    std::vector<QSet<QString>> sets;
    sets.reserve(rows.size());
    for (const auto& row : rows) sets.push_back(rowTraitSet(row.writingTraits));
    return sets;
  };
  const std::vector<QSet<QString>> hostTraits = traitSets(hostCandidates);
  const std::vector<QSet<QString>> recentTraits = traitSets(recentCandidates);

  std::unordered_set<int64_t> pickedIds;
  auto runPass = [&](const Pass& pass) {
    const auto& rows = pass.list == List::Host ? hostCandidates : recentCandidates;
    const auto& sets = pass.list == List::Host ? hostTraits : recentTraits;
    for (size_t i = 0; i < rows.size(); ++i) {
      // Checked before each row, so a pass stops as soon as limit rows are picked and every later
      // pass returns at once.
      if (picked.size() >= static_cast<size_t>(limit)) return;
      const ExampleCandidate& row = rows[i];
      if (row.isLiked != pass.liked) continue;
      if (!meets(pass.traits, sets[i], desiredSet)) continue;
      // insert fails for an id picked in an earlier pass, so a row on both lists is taken once, at
      // its earliest pass.
      if (!pickedIds.insert(row.id).second) continue;
      picked.push_back(row);
    }
  };
  if (matchTraits) {
    for (const Pass& pass : kPassesWithTraits) runPass(pass);
  } else {
    for (const Pass& pass : kPassesWithoutTraits) runPass(pass);
  }
  return picked;
}

QString UserExampleSelection::encode(const std::vector<ExampleCandidate>& picked) {
  QJsonArray array;
  for (const ExampleCandidate& row : picked) {
    LocalRewriteExportRow exportRow;
    exportRow.appliedAt = row.appliedAt;
    exportRow.hostAppId = row.hostAppId;
    exportRow.writingTraits = row.writingTraits;
    exportRow.originalText = row.originalText;
    exportRow.rewrittenText = row.rewrittenText;
    array.append(exportRow.toJson());
  }
  const QByteArray bytes = QJsonDocument(array).toJson(QJsonDocument::Compact);
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder(bytes);
  if (decoder.hasError() || text.isEmpty()) return QString::fromLatin1(kEmptyAnswer);
  return text;
}

}  // namespace zq
