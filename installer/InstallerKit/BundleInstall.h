#pragma once

#include <QString>
#include <optional>

#include "platform/desktop/FileTree.h"

namespace zq::installer {

// Puts a bundle in place the one safe way: the payload is copied into a hidden folder beside the
// destination, and only a complete copy replaces the destination, in one rename. A failure
// leaves the old bundle as it was; there is never a half bundle, nor old and new files mixed.
class BundleInstall {
 public:
  struct Outcome {
    std::optional<platform::FileTree::Error> error;
    QString leftover;  // the replaced bundle could not be removed: why
  };
  static Outcome install(const QString& payload, const QString& destination);
};

}  // namespace zq::installer
