#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace zq::platform {

// Files compiled into the application (Qt resources under ":/zenquill/"). Tests can override a
// resource by name, or hide it, without rebuilding.
class Resources {
 public:
  // The bytes of the named resource ("versions.json"), or nothing when it does not exist.
  static std::optional<QByteArray> data(const QString& name);
  static void setOverride(const QString& name, std::optional<QByteArray> bytes);
  static void clearOverrides();
};

}  // namespace zq::platform
