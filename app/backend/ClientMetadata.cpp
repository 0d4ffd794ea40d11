#include "app/backend/ClientMetadata.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>

#include "app/backend/VersionInfo.h"
#include "platform/foundation/BuildInfo.h"
#include "platform/foundation/Platform.h"
#include "platform/foundation/Preferences.h"

namespace zq {

QString ClientMetadata::loadOrCreateInstallId(platform::Preferences& preferences) {
  const QString key = QString::fromLatin1(kInstallIdKey);
  if (const auto stored = preferences.stringValue(key)) return *stored;
  const QString created = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  preferences.setString(key, created);
  preferences.synchronize();
  return created;
}

// We report the kernel's release rather than the distribution's VERSION_ID from /etc/os-release:
// the kernel release exists on every Linux system and always carries three numbers, while
// VERSION_ID is missing on rolling distributions and comes in many shapes ("12", "22.04",
// "2023.1"). "platform" says "Linux", so the kernel's version is the truthful pair to it.
QString ClientMetadata::osVersionString() { return osVersionFromRelease(QSysInfo::kernelVersion()); }

QString ClientMetadata::osVersionFromRelease(const QString& release) {
  static const QRegularExpression leadingNumbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
  const QRegularExpressionMatch match = leadingNumbers.match(release.trimmed());
  QStringList parts;
  for (int i = 1; i <= 3; ++i) {
    const QString captured = match.hasMatch() ? match.captured(i) : QString();
    // Through a number, so "05" reads as 5 like any decimal version component.
    parts << (captured.isEmpty() ? QStringLiteral("0") : QString::number(captured.toULongLong()));
  }
  return parts.join(QLatin1Char('.'));
}

ClientMetadata ClientMetadata::current(platform::Preferences& preferences) {
  const VersionInfo version = VersionInfo::loadAppVersion();  // read once for both members
  ClientMetadata m;
  m.installId = loadOrCreateInstallId(preferences);
  m.appVersion = version.version.value_or(QString::fromLatin1(VersionInfo::kFallbackVersion));
  if (m.appVersion.isEmpty() || m.appVersion == QLatin1String("null")) {
    m.appVersion = QString::fromLatin1(VersionInfo::kFallbackVersion);
  }
  m.macOSVersion = osVersionString();
  m.platform = QString::fromLatin1(kPlatform);
  m.buildNumber = version.buildNumber.value_or(QString::fromLatin1(VersionInfo::kEntryFallbackBuildNumber));
  const QString bundleId = QString::fromUtf8(platform::BuildInfo::kBundleIdentifier);
  m.bundleId = bundleId.isEmpty() ? QString::fromLatin1(kUnknownBundleId) : bundleId;
  const QString bundleName = QString::fromUtf8(platform::BuildInfo::kBundleName);
  m.bundleName = bundleName.isEmpty() ? QString::fromLatin1(kFallbackBundleName) : bundleName;
  return m;
}

ClientMetadata ClientMetadata::current() { return current(*platform::Platform::current().preferences); }

}  // namespace zq
