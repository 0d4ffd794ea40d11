#pragma once

#include <QString>

namespace zq::platform {

// Every file location, from HOME and the XDG variables as they are at the time of the call (so
// tests can point them at a temporary folder). Folders are not created here.
class Paths {
 public:
  static QString home();
  static QString configHome();  // $XDG_CONFIG_HOME or ~/.config
  static QString dataHome();    // $XDG_DATA_HOME or ~/.local/share
  static QString stateHome();   // $XDG_STATE_HOME or ~/.local/state
  // $XDG_RUNTIME_DIR or a private folder under /tmp; empty when no private folder can be had.
  static QString runtimeDir();

  static QString configDir();  // <config>/Zenquill
  static QString preferencesFile();
  static QString bundleIDConfigFile();  // ai.zenquill.bundleid-config.json
  static QString dataDir();             // <data>/Zenquill
  static QString rewritesDatabase();    // rewrites.sqlite
  static QString stateDir();            // <state>/Zenquill
  static QString installerLog();        // ZenquillInstaller.log
  static QString autostartDir();        // <config>/autostart
  static QString autostartEntry();      // ai.zenquill.mac.desktop
};

}  // namespace zq::platform
