#pragma once

#include <QString>
#include <QStringList>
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
  // Removes the hidden folders an interrupted install() left beside `destination`: only folders
  // of ours by name (as FileTree::makeSibling makes them), owner and content (nothing, or a
  // bundle of the application, whole or cut short). Answers the folders removed.
  static QStringList removeStaleStaging(const QString& destination);
};

}  // namespace zq::installer
