#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "installer/InstallerKit/InstallerWorkflow.h"
#include "platform/desktop/ProcessReplacement.h"

namespace zq::installer {

// The installer program from start to exit: runs the workflow, reports its progress, launches
// the installed application, and as its last act unmounts the disk image it was started from.
// Every exit first writes out the log, and says by its status whether Zenquill was installed
// and started.
class ZenquillInstallerApplication {
 public:
  static constexpr int kExitSucceeded = 0;
  static constexpr int kExitFailed = 1;

  struct Services {
    InstallerWorkflow::Services workflow;
    platform::ProcessReplacement* replacement = nullptr;
    std::function<QString()> mountInfo;  // the text of this process's mount table
    std::function<bool()> drainLog;      // waits, bounded, for the log to be written
    std::function<void(int)> exit;       // ends the program with this status
  };

  explicit ZenquillInstallerApplication(Services services);

  void applicationDidFinishLaunching();

 private:
  void writeStartMarker();
  void installationFinished(const std::optional<InstallerError>& error);
  void launchFinished(const std::optional<InstallerError>& error);
  // Unmounts the disk image holding this program, by becoming the unmount command.
  void detachImageAndExit();
  void finish(int status);

  Services services_;
  std::unique_ptr<InstallerWorkflow> workflow_;
};

}  // namespace zq::installer
