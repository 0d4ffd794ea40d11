#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <map>
#include <optional>

#include "app/preferences/ReadStrategy.h"
#include "app/preferences/WriteStrategy.h"

namespace zq {

// One application's record in the per-application configuration file. The key it is stored under
// (and `bundleId`) is either a bundle identifier or a browser's identifier followed by "[host]"
// for a document-editor site treated as an application of its own.
struct BundleIDConfiguration {
  QString bundleId;
  QString appName;
  QDateTime dateDiscovered;
  std::optional<ReadStrategy> readStrategyOverride;
  std::optional<WriteStrategy> writeStrategyOverride;
  std::optional<std::map<QString, bool>> traitStates;
  std::optional<std::map<QString, qint64>> traitUsageCounts;
  std::optional<QString> professionId;
  QDateTime lastUsed;

  bool operator==(const BundleIDConfiguration&) const = default;

  // Optional members are omitted when absent; dates in the file's date form.
  QJsonObject toJson() const;
  // Strict: every required member present with the right type, strategies among the persisted
  // strings, dates in the file's date form. Unknown members are ignored. On failure answers no
  // value and sets *error to a readable description.
  static std::optional<BundleIDConfiguration> fromJson(const QJsonObject& object, QString* error);

  // ISO 8601 internet date-time in UTC, whole seconds, "Z" (fractional seconds are dropped).
  static QString formatDate(const QDateTime& date);
  // Accepts full date, time to the second and "Z" or an offset such as "+01:00"; no fractional
  // seconds, nothing else, and only dates whose UTC form formatDate can write.
  static std::optional<QDateTime> parseDate(const QString& text);
  // Valid, with a UTC year of 1 to 9999: the years the four-digit date form can spell.
  static bool isWritableDate(const QDateTime& date);
  static constexpr int kFirstWritableYear = 1;
  static constexpr int kLastWritableYear = 9999;
};

}  // namespace zq
