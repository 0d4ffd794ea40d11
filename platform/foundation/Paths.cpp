#include "platform/foundation/Paths.h"

#include <QDir>
#include <QStandardPaths>

namespace zq::platform {
namespace {

constexpr auto kAppFolder = "Zenquill";

QString envPath(const char* name) {
  const QString value = qEnvironmentVariable(name);
  // XDG says relative paths are invalid and must be ignored.
  return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QString();
}

QString orHome(const char* name, const char* relative) {
  const QString v = envPath(name);
  return v.isEmpty() ? QDir::cleanPath(Paths::home() + "/" + relative) : v;
}

}  // namespace

QString Paths::home() {
  const QString v = envPath("HOME");
  return v.isEmpty() ? QDir::homePath() : v;
}
QString Paths::configHome() { return orHome("XDG_CONFIG_HOME", ".config"); }
QString Paths::dataHome() { return orHome("XDG_DATA_HOME", ".local/share"); }
QString Paths::stateHome() { return orHome("XDG_STATE_HOME", ".local/state"); }
QString Paths::runtimeDir() {
  // Qt applies the XDG rules here: $XDG_RUNTIME_DIR when it is ours and private, else a private
  // folder under /tmp that it creates with mode 0700; a folder owned by someone else is refused
  // (empty answer), so another local user cannot plant files where we look for them.
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}
QString Paths::configDir() { return configHome() + "/" + kAppFolder; }
QString Paths::preferencesFile() { return configDir() + "/preferences.json"; }
QString Paths::bundleIDConfigFile() { return configDir() + "/ai.zenquill.bundleid-config.json"; }
QString Paths::dataDir() { return dataHome() + "/" + kAppFolder; }
QString Paths::rewritesDatabase() { return dataDir() + "/rewrites.sqlite"; }
QString Paths::stateDir() { return stateHome() + "/" + kAppFolder; }
QString Paths::installerLog() { return stateDir() + "/ZenquillInstaller.log"; }
QString Paths::autostartDir() { return configHome() + "/autostart"; }
QString Paths::autostartEntry() { return autostartDir() + "/ai.zenquill.mac.desktop"; }

}  // namespace zq::platform
