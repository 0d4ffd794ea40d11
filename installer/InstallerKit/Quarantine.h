#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/desktop/ExtendedAttributes.h"

namespace zq::installer {

// The marks a download leaves on the bundle folder (where the file came from), removed from the
// folder itself, not from what it holds.
class Quarantine {
 public:
  struct Result {
    enum class Kind { cleared, absent, failed } kind = Kind::absent;
    int code = 0;  // errno of the absent or failed removal
    QString text;  // that errno in words
  };
  static const QList<QByteArray>& attributeNames();
  static Result clear(platform::ExtendedAttributes& attributes, const QString& bundlePath);
};

}  // namespace zq::installer
