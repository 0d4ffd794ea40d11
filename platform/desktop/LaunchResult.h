#pragma once

#include <QString>

namespace zq::platform {

// Whether an application was started, and if not, why, in words a person can read.
struct LaunchResult {
  bool launched = false;
  QString errorMessage;

  static LaunchResult success() { return {true, {}}; }
  static LaunchResult failure(QString message) { return {false, std::move(message)}; }
  explicit operator bool() const { return launched; }
};

}  // namespace zq::platform
