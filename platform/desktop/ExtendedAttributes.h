#pragma once

#include <QByteArray>
#include <QString>

namespace zq::platform {

// Extended attributes of a file or folder itself (symbolic links are not followed).
class ExtendedAttributes {
 public:
  virtual ~ExtendedAttributes() = default;
  // 0 when removed, else the errno value (ENODATA: no such attribute; ENOTSUP: the file system
  // keeps no user attributes).
  virtual int remove(const QString& path, const QByteArray& name) = 0;
};

}  // namespace zq::platform
