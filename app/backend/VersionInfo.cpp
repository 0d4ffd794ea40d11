/*
 * Converts one version entry to and from JSON, and picks this application's version from the
 * compiled-in version resource. loadAppVersion reads the resource bytes and the build's short
 * version and build number, then hands them to fromResource. fromResource decodes the whole
 * resource as a VersionsConfig and uses only its "macos" entry, repairing that entry when its
 * version is unusable. A missing or undecodable resource yields a fallback built from the build
 * values and fixed constants.
 */
#include "app/backend/VersionInfo.h"

#include "app/backend/VersionsConfig.h"
#include "platform/foundation/BuildInfo.h"
#include "platform/foundation/Resources.h"

namespace zq {

QJsonObject VersionInfo::toJson() const {
  QJsonObject object;
  // Absent optional fields are left out of the object rather than written as null, while
  // description is always written.
  if (version) object.insert(QStringLiteral("version"), *version);
  if (shortVersion) object.insert(QStringLiteral("shortVersion"), *shortVersion);
  if (buildNumber) object.insert(QStringLiteral("buildNumber"), *buildNumber);
  object.insert(QStringLiteral("description"), description);
  return object;
}

Decoded<VersionInfo> VersionInfo::decode(const QJsonValue& value, const QString& path) {
  StrictJsonReader in(value, path);
  VersionInfo r;
  r.version = in.optionalString(QStringLiteral("version"));
  r.shortVersion = in.optionalString(QStringLiteral("shortVersion"));
  r.buildNumber = in.optionalString(QStringLiteral("buildNumber"));
  r.description = in.string(QStringLiteral("description"));
  return in.finish(std::move(r));
}

VersionInfo VersionInfo::fromResource(const std::optional<QByteArray>& resource, const QString& buildShortVersion,
                                      const QString& buildNumber) {
  // Field order is version, shortVersion, buildNumber, description, so the build's short version
  // fills `version` here and the constant fills shortVersion.
  const VersionInfo fallback{buildShortVersion, QString::fromLatin1(kFallbackShortVersion), buildNumber,
                             QString::fromLatin1(kFallbackDescription)};
  if (!resource) return fallback;
  // A resource that does not decode is dropped without a word, as a missing one is.
  Decoded<VersionsConfig> config = decodeJson<VersionsConfig>(*resource);
  if (!config) return fallback;
  const VersionInfo& macos = config->macos;
  // An absent or empty version, or the literal text "null", counts as unusable; for example,
  // {"version":"","buildNumber":"7"} gives kFallbackVersion with buildNumber "7", and a missing
  // buildNumber becomes kEntryFallbackBuildNumber.
  if (!macos.version || macos.version->isEmpty() || *macos.version == QLatin1String("null")) {
    return VersionInfo{QString::fromLatin1(kFallbackVersion), macos.shortVersion,
                       macos.buildNumber.value_or(QString::fromLatin1(kEntryFallbackBuildNumber)), macos.description};
  }
  // A usable entry is returned as it stands, absent shortVersion or buildNumber included.
  return macos;
}

VersionInfo VersionInfo::loadAppVersion() {
  return fromResource(platform::Resources::data(QString::fromLatin1(kResourceName)),
                      QString::fromUtf8(platform::BuildInfo::kShortVersion),
                      QString::fromUtf8(platform::BuildInfo::kBuildNumber));
}

}  // namespace zq
