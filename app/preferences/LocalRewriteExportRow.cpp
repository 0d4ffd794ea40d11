/*
 * Converts one user example to and from a JSON object, with both directions sharing the key
 * constants below. toJson always writes the three text keys and writes each optional key only when
 * it holds a value. fromJson needs those three keys as strings and rejects any present optional
 * key of the wrong type.
 */
#include "app/preferences/LocalRewriteExportRow.h"

namespace zq {
namespace {

constexpr auto kAppliedAt = "appliedAt";
constexpr auto kHostAppId = "hostAppId";
constexpr auto kWritingTraits = "writingTraits";
constexpr auto kOriginalText = "originalText";
constexpr auto kRewrittenText = "rewrittenText";
constexpr auto kIsLiked = "isLiked";

// A missing key reads as absent; a present key of the wrong type makes the row unreadable.
bool readOptionalString(const QJsonObject& object, const char* key, std::optional<QString>& out) {
  const auto it = object.constFind(QLatin1String(key));
  if (it == object.constEnd()) return true;
  if (!it->isString()) return false;
  out = it->toString();
  return true;
}

}  // namespace

QJsonObject LocalRewriteExportRow::toJson() const {
  QJsonObject object;
  object.insert(kAppliedAt, appliedAt);
  if (hostAppId) object.insert(kHostAppId, *hostAppId);
  if (writingTraits) object.insert(kWritingTraits, *writingTraits);
  object.insert(kOriginalText, originalText);
  object.insert(kRewrittenText, rewrittenText);
  // A stored false is still written; only an absent value leaves the key out.
  if (isLiked) object.insert(kIsLiked, *isLiked);
  return object;
}

std::optional<LocalRewriteExportRow> LocalRewriteExportRow::fromJson(const QJsonObject& object) {
  const QJsonValue appliedAt = object.value(kAppliedAt);
  const QJsonValue original = object.value(kOriginalText);
  const QJsonValue rewritten = object.value(kRewrittenText);
  // A missing key reads as undefined, which is not a string, so the row is rejected.
  if (!appliedAt.isString() || !original.isString() || !rewritten.isString()) return std::nullopt;

  LocalRewriteExportRow row;
  row.appliedAt = appliedAt.toString();
  row.originalText = original.toString();
  row.rewrittenText = rewritten.toString();
  if (!readOptionalString(object, kHostAppId, row.hostAppId)) return std::nullopt;
  if (!readOptionalString(object, kWritingTraits, row.writingTraits)) return std::nullopt;
  // Checked by presence so a missing key keeps isLiked absent rather than false; {"isLiked": 1} is
  // rejected.
  if (object.contains(kIsLiked)) {
    const QJsonValue liked = object.value(kIsLiked);
    if (!liked.isBool()) return std::nullopt;
    row.isLiked = liked.toBool();
  }
  return row;
}

}  // namespace zq
