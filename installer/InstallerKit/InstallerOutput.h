#pragma once

#include <QString>
#include <functional>

namespace zq::installer {

// The installer's two channels: printing (standard output) and recording (the diagnostics log).
// Many lines go to both with the same text.
struct InstallerOutput {
  std::function<void(const QString&)> print;
  std::function<void(const QString&)> record;

  void printAndRecord(const QString& line) const {
    print(line);
    record(line);
  }
};

}  // namespace zq::installer
