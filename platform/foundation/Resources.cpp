/*
 * Looks a name up first in a process-wide override table under a mutex, and reads the compiled-in
 * resource only when no override exists.
 */
#include "platform/foundation/Resources.h"

#include <QFile>
#include <QHash>
#include <mutex>

namespace zq::platform {
namespace {

std::mutex gMutex;
QHash<QString, std::optional<QByteArray>>& overrides() {
  // A function-local static, so the table is built on first use.
  static QHash<QString, std::optional<QByteArray>> map;
  return map;
}

}  // namespace

std::optional<QByteArray> Resources::data(const QString& name) {
  {
    std::lock_guard lock(gMutex);
    auto it = overrides().constFind(name);
    // An override holding no bytes hides the resource: the empty optional is answered without
    // opening the file.
    if (it != overrides().constEnd()) return *it;
  }
  QFile file(QStringLiteral(":/zenquill/") + name);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

void Resources::setOverride(const QString& name, std::optional<QByteArray> bytes) {
  std::lock_guard lock(gMutex);
  overrides()[name] = std::move(bytes);
}

void Resources::clearOverrides() {
  std::lock_guard lock(gMutex);
  overrides().clear();
}

}  // namespace zq::platform
