#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

#include "app/backend/StrictJsonReader.h"

namespace zq {

// One entry of the version resource "versions.json".
struct VersionInfo {
  static constexpr const char* kResourceName = "versions.json";
  // What a broken "macos" entry or a missing resource falls back to.
  static constexpr const char* kFallbackVersion = "1.0.2";
  static constexpr const char* kEntryFallbackBuildNumber = "22";
  static constexpr const char* kFallbackShortVersion = "1.0";
  static constexpr const char* kFallbackDescription = "macOS application version";

  std::optional<QString> version;
  std::optional<QString> shortVersion;
  std::optional<QString> buildNumber;
  QString description;

  QJsonObject toJson() const;
  static Decoded<VersionInfo> decode(const QJsonValue& value, const QString& path = {});
  bool operator==(const VersionInfo&) const = default;

  // This application's version: the "macos" entry of the compiled-in resource, with the fallbacks
  // below; the build's own version and build number stand where a bundle's information would.
  static VersionInfo loadAppVersion();
  // The same rule for given resource bytes (absent: no resource) and build values.
  static VersionInfo fromResource(const std::optional<QByteArray>& resource, const QString& buildShortVersion,
                                  const QString& buildNumber);
};

}  // namespace zq
