/*
 * Converts environments to and from their raw names and origins, and picks the one in force: the
 * "ZQEnvironment" preference when it names an environment, then the build default, then prod.
 * baseURL returns a process-wide test override while one is set, else the current environment's
 * origin. The override lives in a function-local static guarded by a mutex, so setting and reading
 * it may happen on different threads.
 */
#include "app/backend/BackendEnvironment.h"

#include <mutex>

#include "platform/foundation/BuildInfo.h"
#include "platform/foundation/Platform.h"
#include "platform/foundation/Preferences.h"

namespace zq {
namespace {

std::mutex gOverrideMutex;
// A function-local static, created on first use and shared by every baseURL call.
std::optional<QUrl>& baseURLOverride() {
  static std::optional<QUrl> url;
  return url;
}

}  // namespace

QString BackendEnvironment::rawValue() const {
  switch (value_) {
    case dev:
      return QStringLiteral("dev");
    case qa:
      return QStringLiteral("qa");
    case staging:
      return QStringLiteral("staging");
    case prod:
      return QStringLiteral("prod");
  }
  // Reached only when value_ holds none of the four enumerators. It falls back to prod, as origin
  // does.
  return QStringLiteral("prod");
}

std::optional<BackendEnvironment> BackendEnvironment::fromRawValue(const QString& raw) {
  if (raw == QLatin1String("dev")) return BackendEnvironment(dev);
  if (raw == QLatin1String("qa")) return BackendEnvironment(qa);
  if (raw == QLatin1String("staging")) return BackendEnvironment(staging);
  if (raw == QLatin1String("prod")) return BackendEnvironment(prod);
  return std::nullopt;
}

QUrl BackendEnvironment::origin() const {
  switch (value_) {
    case dev:
      return QUrl(QString::fromLatin1(kDevOrigin));
    case qa:
      return QUrl(QString::fromUtf8(platform::BuildInfo::kQaOrigin));
    case staging:
      return QUrl(QString::fromUtf8(platform::BuildInfo::kStagingOrigin));
    case prod:
      return QUrl(QString::fromUtf8(platform::BuildInfo::kProdOrigin));
  }
  return QUrl(QString::fromUtf8(platform::BuildInfo::kProdOrigin));
}

// Example: a preference of "Staging" does not match because the comparison is case-sensitive, so a
// build value of "qa" gives qa. When both values are unknown, the result is prod.
BackendEnvironment BackendEnvironment::resolve(const std::optional<QString>& preferenceValue,
                                               const QString& buildValue) {
  if (preferenceValue) {
    if (auto env = fromRawValue(*preferenceValue)) return *env;
  }
  if (auto env = fromRawValue(buildValue)) return *env;
  return BackendEnvironment(prod);
}

BackendEnvironment BackendEnvironment::current(const platform::Preferences& preferences) {
  return resolve(preferences.stringValue(QString::fromLatin1(kPreferenceKey)),
                 QString::fromUtf8(platform::BuildInfo::kDefaultEnvironment));
}

BackendEnvironment BackendEnvironment::current() { return current(*platform::Platform::current().preferences); }

QUrl BackendEnvironment::baseURL(const platform::Preferences& preferences) {
  {
    std::lock_guard lock(gOverrideMutex);
    // The lock covers only the override read. current(preferences) is evaluated after the lock is
    // released.
    if (baseURLOverride()) return *baseURLOverride();
  }
  return current(preferences).origin();
}

QUrl BackendEnvironment::baseURL() { return baseURL(*platform::Platform::current().preferences); }

void BackendEnvironment::setBaseURLOverrideForTesting(std::optional<QUrl> url) {
  std::lock_guard lock(gOverrideMutex);
  baseURLOverride() = std::move(url);
}

}  // namespace zq
