/*
 * Gathers running copies from two sources. The pid holding the lock comes first; after it comes
 * every user process whose executable sits in a verified application bundle. This process and pids
 * already gathered are skipped, so no pid appears twice.
 */
#include "installer/InstallerKit/RunningCopies.h"

#include <QStringList>

#include "installer/InstallerKit/BundleManifest.h"
#include "installer/InstallerKit/InstallerSettings.h"

namespace zq::installer {

RunningCopies::RunningCopies(platform::ProcessTable& processes, LockHolder lockHolder)
    : processes_(processes), lockHolder_(std::move(lockHolder)) {}

bool RunningCopies::isInApplicationBundle(const QString& executable) {
  if (!executable.startsWith(QLatin1Char('/'))) return false;
  const QStringList parts = executable.split(QLatin1Char('/'));
  // The nearest enclosing "Zenquill.app" is the bundle the program belongs to.
  for (qsizetype i = parts.size() - 2; i > 0; --i) {
    if (parts[i] != QLatin1String(InstallerSettings::kBundleName)) continue;
    const auto manifest = BundleManifest::read(parts.mid(0, i + 1).join(QLatin1Char('/')));
    return manifest.manifest && manifest.manifest->identifier == QLatin1String(BundleManifest::kApplicationIdentifier);
  }
  return false;
}

QList<platform::ProcessInfo> RunningCopies::find() {
  QList<platform::ProcessInfo> copies;
  // The lock holder is counted without any bundle check, since holding the lock is itself the
  // proof. A null LockHolder skips this source entirely.
  if (const auto holder = lockHolder_ ? lockHolder_() : std::nullopt) {
    if (auto process = processes_.process(*holder)) copies << *process;
  }
  for (const platform::ProcessInfo& process : processes_.userProcesses()) {
    if (process.pid == processes_.ownPid()) continue;
    const bool known = std::any_of(copies.begin(), copies.end(),
                                   [&](const platform::ProcessInfo& copy) { return copy.pid == process.pid; });
    if (!known && isInApplicationBundle(process.executable)) copies << process;
  }
  return copies;
}

}  // namespace zq::installer
