#include "app/preferences/BundleTraitEntry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace zq {
namespace {

std::nullopt_t fail(QString* error, const QString& description) {
  if (error != nullptr) *error = description;
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<BundleTraitEntry>> BundleTraitEntry::decodeList(const QByteArray& json, QString* error) {
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    return fail(error,
                QStringLiteral("not valid JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
  }
  if (!document.isArray()) return fail(error, QStringLiteral("the catalogue is not a JSON array"));

  const QJsonArray array = document.array();
  std::vector<BundleTraitEntry> entries;
  entries.reserve(array.size());
  for (qsizetype i = 0; i < array.size(); ++i) {
    const QString where = QStringLiteral("element %1: ").arg(i);
    if (!array.at(i).isObject()) return fail(error, where + QStringLiteral("not a JSON object"));
    const QJsonObject o = array.at(i).toObject();

    const QJsonValue regex = o.value(QStringLiteral("bundle_id_regex"));
    if (regex.isUndefined()) return fail(error, where + QStringLiteral("missing key \"bundle_id_regex\""));
    if (!regex.isString()) return fail(error, where + QStringLiteral("key \"bundle_id_regex\" is not a string"));

    const QJsonValue traits = o.value(QStringLiteral("writing_traits"));
    if (traits.isUndefined()) return fail(error, where + QStringLiteral("missing key \"writing_traits\""));
    if (!traits.isArray()) return fail(error, where + QStringLiteral("key \"writing_traits\" is not an array"));
    BundleTraitEntry entry{regex.toString(), {}};
    for (const QJsonValue& trait : traits.toArray()) {
      if (!trait.isString()) return fail(error, where + QStringLiteral("key \"writing_traits\" holds a non-string"));
      entry.writingTraits.append(trait.toString());
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace zq
