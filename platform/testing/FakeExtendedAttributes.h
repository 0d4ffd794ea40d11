#pragma once

#include <QList>
#include <QMap>
#include <cerrno>
#include <utility>

#include "platform/desktop/ExtendedAttributes.h"

namespace zq::platform::testing {

// Attributes by path; a removal answers the scripted errno for its name, else 0 for an attribute
// that was set and ENODATA for one that was not.
class FakeExtendedAttributes final : public ExtendedAttributes {
 public:
  QMap<QString, QList<QByteArray>> attributes;
  QMap<QByteArray, int> failures;  // attribute name -> errno
  QList<std::pair<QString, QByteArray>> removals;

  int remove(const QString& path, const QByteArray& name) override {
    removals << std::pair{path, name};
    if (failures.contains(name)) return failures.value(name);
    return attributes[path].removeAll(name) > 0 ? 0 : ENODATA;
  }
};

}  // namespace zq::platform::testing
