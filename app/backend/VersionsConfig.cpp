/*
 * Encodes and decodes the whole version resource, with one VersionInfo under each of six JSON
 * keys. The hyphenated keys map to camel-case fields. decode reads every key through one
 * StrictJsonReader and returns the result through finish.
 */
#include "app/backend/VersionsConfig.h"

namespace zq {

QJsonObject VersionsConfig::toJson() const {
  // The same six keys as decode reads, so a decoded config encodes back under them.
  return QJsonObject{
      {QStringLiteral("app"), app.toJson()},         {QStringLiteral("frontend"), frontend.toJson()},
      {QStringLiteral("backend"), backend.toJson()}, {QStringLiteral("shared-types"), sharedTypes.toJson()},
      {QStringLiteral("macos"), macos.toJson()},     {QStringLiteral("macos-installer"), macosInstaller.toJson()}};
}

Decoded<VersionsConfig> VersionsConfig::decode(const QJsonValue& value, const QString& path) {
  StrictJsonReader in(value, path);
  VersionsConfig r;
  r.app = in.record<VersionInfo>(QStringLiteral("app"));
  r.frontend = in.record<VersionInfo>(QStringLiteral("frontend"));
  r.backend = in.record<VersionInfo>(QStringLiteral("backend"));
  r.sharedTypes = in.record<VersionInfo>(QStringLiteral("shared-types"));
  r.macos = in.record<VersionInfo>(QStringLiteral("macos"));
  r.macosInstaller = in.record<VersionInfo>(QStringLiteral("macos-installer"));
  return in.finish(std::move(r));
}

}  // namespace zq
