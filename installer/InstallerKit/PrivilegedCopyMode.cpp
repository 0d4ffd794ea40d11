/*
 * Checks the copy-mode command line in a fixed order before any file is touched: the argument
 * count and option, the exact destination, an absolute source folder, and a readable manifest that
 * names the application. Only then does it install and clear the download marks. Each refusal
 * writes one line to `error` and returns its status, and only a wrongly shaped command line gives
 * kUsage.
 */
#include "installer/InstallerKit/PrivilegedCopyMode.h"

#include <QDir>
#include <QFileInfo>

#include "installer/InstallerKit/BundleInstall.h"
#include "installer/InstallerKit/BundleManifest.h"
#include "installer/InstallerKit/Quarantine.h"

namespace zq::installer {

int PrivilegedCopyMode::run(const QStringList& arguments, const QString& systemDestination,
                            platform::ExtendedAttributes& attributes,
                            const std::function<void(const QString&)>& error) {
  if (arguments.size() != 3 || arguments[0] != QLatin1String(kOption)) {
    error(QStringLiteral("usage: zenquill-installer %1 SOURCE DESTINATION").arg(QLatin1String(kOption)));
    return kUsage;
  }
  const QString& source = arguments[1];
  const QString& destination = arguments[2];
  // The comparison is between exact strings, so even an equivalent spelling of the same place,
  // such as one with a trailing slash, is refused.
  if (destination != systemDestination) {
    error(QStringLiteral("refusing to install anywhere but %1").arg(systemDestination));
    return kFailed;
  }
  if (!QDir::isAbsolutePath(source) || !QFileInfo(source).isDir()) {
    error(QStringLiteral("the source is not a bundle folder"));
    return kFailed;
  }
  const auto manifest = BundleManifest::read(source);
  if (!manifest.manifest) {
    error(QStringLiteral("the source is not a usable bundle: ") + manifest.error);
    return kFailed;
  }
  if (manifest.manifest->identifier != QLatin1String(BundleManifest::kApplicationIdentifier)) {
    error(QStringLiteral("the source is not a Zenquill bundle"));
    return kFailed;
  }
  const BundleInstall::Outcome outcome = BundleInstall::install(source, destination);
  if (outcome.error) {
    error(outcome.error->message);
    return kFailed;
  }
  // A replaced bundle left behind and download marks that were not removed are reported, but the
  // run still ends in kSucceeded because the new bundle is already in place.
  if (!outcome.leftover.isEmpty()) error(QStringLiteral("the replaced bundle was left behind: ") + outcome.leftover);
  const Quarantine::Result quarantine = Quarantine::clear(attributes, destination);
  if (quarantine.kind == Quarantine::Result::Kind::failed) {
    error(QStringLiteral("download marks not removed: ") + quarantine.text);
  }
  return kSucceeded;
}

}  // namespace zq::installer
