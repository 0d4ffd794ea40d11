/*
 * Installs a bundle by staging it in a hidden sibling folder and swapping it in. Leftovers of
 * interrupted runs are cleaned up afterwards. install copies the payload into a folder from
 * FileTree::makeSibling, replaces the destination, then removes the staging folder, which then
 * holds the old bundle or the failed copy. removeStaleStaging finds such folders by name pattern,
 * owner and contents, and checks the contents with holdsOnlyOurBundle through BundleManifest.
 */
#include "installer/InstallerKit/BundleInstall.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "installer/InstallerKit/BundleManifest.h"

namespace zq::installer {

using platform::FileTree;

namespace {

// What a staging folder holds: nothing, or the staged (or replaced) bundle under its own name,
// possibly cut short before its manifest arrived.
bool holdsOnlyOurBundle(const QString& staging, const QString& bundleName) {
  const QStringList entries =
      QDir(staging).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  // An empty folder means makeSibling ran but the copy never started.
  if (entries.isEmpty()) return true;
  if (entries != QStringList{bundleName}) return false;
  const QFileInfo bundle(staging + QLatin1Char('/') + bundleName);
  if (bundle.isSymLink() || !bundle.isDir()) return false;
  QFile manifest(bundle.filePath() + QLatin1Char('/') + QLatin1String(BundleManifest::kFileName));
  // A bundle without a manifest yet counts as a copy cut short.
  if (!manifest.exists()) return true;
  // An unreadable or oversized manifest is not trusted, so the folder is kept.
  if (!manifest.open(QIODevice::ReadOnly) || manifest.size() > BundleManifest::kMaxBytes) return false;
  const DecodedManifest decoded = BundleManifest::decode(manifest.readAll());
  return decoded.manifest && decoded.manifest->identifier == QLatin1String(BundleManifest::kApplicationIdentifier);
}

}  // namespace

QStringList BundleInstall::removeStaleStaging(const QString& destination) {
  const QFileInfo target(destination);
  // FileTree::makeSibling: "." + the destination's name + "." + six characters of mkdtemp.
  const QRegularExpression ours(QStringLiteral("^\\.") + QRegularExpression::escape(target.fileName()) +
                                QStringLiteral("\\.[A-Za-z0-9]{6}$"));
  QStringList removed;
  const QDir folder(target.absolutePath());
  for (const QString& name : folder.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
    if (!ours.match(name).hasMatch()) continue;
    const QString staging = folder.filePath(name);
    const QFileInfo info(staging);
    // Folders that are symlinks, owned by another user, or holding anything else are skipped, even
    // when the name matches.
    if (info.isSymLink() || info.ownerId() != ::geteuid() || !holdsOnlyOurBundle(staging, target.fileName())) continue;
    // FileTree::remove gives an error when it fails, so only folders that were actually removed
    // are listed.
    if (!FileTree::remove(staging)) removed << staging;
  }
  return removed;
}

BundleInstall::Outcome BundleInstall::install(const QString& payload, const QString& destination) {
  Outcome outcome;
  // The destination's parent has to exist before a sibling can be made in it.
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
  // The replace step is reached only when the copy succeeded, and its error takes the copy's
  // place.
  if (!outcome.error) outcome.error = FileTree::replace(staged, destination);
  // The staging folder now holds the replaced bundle, or the copy that did not make it.
  if (auto leftover = FileTree::remove(*staging); leftover && !outcome.error) outcome.leftover = leftover->message;
  return outcome;
}

}  // namespace zq::installer
