/*
 * Linux ExtendedAttributes whose remove deletes a named attribute from a path.
 */
#pragma once

#include "platform/desktop/ExtendedAttributes.h"

namespace zq::platform {

class LinuxExtendedAttributes final : public ExtendedAttributes {
 public:
  int remove(const QString& path, const QByteArray& name) override;
};

}  // namespace zq::platform
