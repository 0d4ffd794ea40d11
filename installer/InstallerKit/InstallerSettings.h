#pragma once

#include <QFileInfo>
#include <QString>

namespace zq::installer {

// Where the installer finds itself and what it installs to.
struct InstallerSettings {
  static constexpr char kBundleName[] = "Zenquill.app";
  static constexpr char kDefaultSystemPrefix[] = "/opt";
  // An external interface other tools look for; it lives in the shared temporary folder.
  static constexpr char kDefaultMarkerPath[] = "/tmp/installer_ran.txt";

  QString installerExecutable;  // this program's own file; the payload sits beside it
  QString systemPrefix = QString::fromLatin1(kDefaultSystemPrefix);
  QString markerPath = QString::fromLatin1(kDefaultMarkerPath);

  // The one destination outside the home folder, and the only one the privileged copy accepts.
  QString systemDestination() const { return systemPrefix + QLatin1Char('/') + QLatin1String(kBundleName); }
  // The bundle beside this program: the distribution folder holds exactly these two.
  QString payload() const {
    return QFileInfo(installerExecutable).absolutePath() + QLatin1Char('/') + QLatin1String(kBundleName);
  }
};

}  // namespace zq::installer
