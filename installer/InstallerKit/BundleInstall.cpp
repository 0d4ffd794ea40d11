#include "installer/InstallerKit/BundleInstall.h"

#include <QFileInfo>

namespace zq::installer {

using platform::FileTree;

BundleInstall::Outcome BundleInstall::install(const QString& payload, const QString& destination) {
  Outcome outcome;
  if (auto error = FileTree::makeFolders(QFileInfo(destination).absolutePath())) {
    outcome.error = error;
    return outcome;
  }
  FileTree::Error error;
  const std::optional<QString> staging = FileTree::makeSibling(destination, &error);
  if (!staging) {
    outcome.error = error;
    return outcome;
  }
  const QString staged = *staging + QLatin1Char('/') + QFileInfo(destination).fileName();
  outcome.error = FileTree::copy(payload, staged);
  if (!outcome.error) outcome.error = FileTree::replace(staged, destination);
  // The staging folder now holds the replaced bundle, or the copy that did not make it.
  if (auto leftover = FileTree::remove(*staging); leftover && !outcome.error) outcome.leftover = leftover->message;
  return outcome;
}

}  // namespace zq::installer
