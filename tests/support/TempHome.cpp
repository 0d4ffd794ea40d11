/*
 * Saves whichever of HOME and the XDG variables are set and points all five under a temporary
 * folder. The destructor restores the saved ones and unsets the others.
 */
#include "tests/support/TempHome.h"

namespace zq::testsupport {
namespace {
const char* const kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"};
}

TempHome::TempHome() {
  for (const char* name : kVariables) {
    // Recording only set variables keeps unset apart from set-but-empty at restore.
    if (qEnvironmentVariableIsSet(name)) saved_[name] = qgetenv(name);
  }
  const QByteArray root = dir_.path().toUtf8();
  qputenv("HOME", root);
  qputenv("XDG_CONFIG_HOME", root + "/.config");
  qputenv("XDG_DATA_HOME", root + "/.local/share");
  qputenv("XDG_STATE_HOME", root + "/.local/state");
  qputenv("XDG_CACHE_HOME", root + "/.cache");
}

TempHome::~TempHome() {
  for (const char* name : kVariables) {
    auto it = saved_.find(name);
    if (it != saved_.end()) {
      qputenv(name, it->second);
    } else {
      qunsetenv(name);
    }
  }
}

}  // namespace zq::testsupport
