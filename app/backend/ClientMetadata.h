#pragma once

#include <QString>

namespace zq {

namespace platform {
class Preferences;
}

// Who is calling: this installation, this build and this machine. Computed afresh on every read.
struct ClientMetadata {
  static constexpr const char* kInstallIdKey = "ZenquillInstallId";
  static constexpr const char* kPlatform = "Linux";
  static constexpr const char* kUnknownBundleId = "unknown";
  static constexpr const char* kFallbackBundleName = "Zenquill";

  QString installId;
  QString appVersion;
  QString macOSVersion;  // the operating system's version, "major.minor.patch"
  QString platform;
  QString buildNumber;
  QString bundleId;
  QString bundleName;

  bool operator==(const ClientMetadata&) const = default;

  static ClientMetadata current(platform::Preferences& preferences);
  static ClientMetadata current();  // with Platform::current().preferences

  // The install identifier: the stored text, even an empty one; else a new upper-case UUID that is
  // stored (and written through) before it is returned. Never changes once written.
  static QString loadOrCreateInstallId(platform::Preferences& preferences);

  // The running kernel's release as three decimal numbers ("6.1.0" for "6.1.0-18-amd64").
  static QString osVersionString();
  // The rule for one release text: its first three dot-separated numbers, missing ones as 0.
  static QString osVersionFromRelease(const QString& release);
};

}  // namespace zq
