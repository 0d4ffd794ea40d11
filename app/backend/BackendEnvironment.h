#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace zq {

namespace platform {
class Preferences;
}

// The backend the application talks to. The raw value ("dev", "qa", "staging", "prod") is the
// persisted and logged form and compares case-sensitively.
class BackendEnvironment {
 public:
  enum Value { dev, qa, staging, prod };

  static constexpr const char* kPreferenceKey = "ZQEnvironment";
  // The local stand-in (zenquill-dev-backend) answers the "dev" environment.
  static constexpr const char* kDevOrigin = "http://localhost:4000";

  constexpr BackendEnvironment(Value value) : value_(value) {}
  constexpr Value value() const { return value_; }
  constexpr bool operator==(const BackendEnvironment&) const = default;

  QString rawValue() const;
  static std::optional<BackendEnvironment> fromRawValue(const QString& raw);

  // This environment's origin: scheme, host and port, no path. qa, staging and prod are build
  // settings (the ZQ_*_ORIGIN cache variables).
  QUrl origin() const;

  // The environment in force, read afresh on every call: the "ZQEnvironment" preference when it
  // names an environment, else the build's own default, else prod.
  static BackendEnvironment current(const platform::Preferences& preferences);
  static BackendEnvironment current();  // with Platform::current().preferences
  // The rule itself, for a preference value and the build's value.
  static BackendEnvironment resolve(const std::optional<QString>& preferenceValue, const QString& buildValue);

  // The base URL of the environment in force. Requests go to <baseURL>/api/<path>.
  static QUrl baseURL();
  static QUrl baseURL(const platform::Preferences& preferences);

  // Tests point every request at a local server on an ephemeral port; nothing else calls this.
  static void setBaseURLOverrideForTesting(std::optional<QUrl> url);

 private:
  Value value_;
};

}  // namespace zq
