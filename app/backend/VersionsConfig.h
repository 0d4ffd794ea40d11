#pragma once

#include <QJsonObject>

#include "app/backend/VersionInfo.h"

namespace zq {

// The whole version resource: six entries, each required. Only `macos` is used.
struct VersionsConfig {
  VersionInfo app;
  VersionInfo frontend;
  VersionInfo backend;
  VersionInfo sharedTypes;     // "shared-types"
  VersionInfo macos;           // "macos"
  VersionInfo macosInstaller;  // "macos-installer"

  QJsonObject toJson() const;
  static Decoded<VersionsConfig> decode(const QJsonValue& value, const QString& path = {});
  bool operator==(const VersionsConfig&) const = default;
};

}  // namespace zq
