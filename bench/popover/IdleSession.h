#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

#include "app/backend/Expected.h"
#include "platform/ax/AtspiSystem.h"
#include "platform/x11/X11Workspace.h"
#include "tests/integration/hosts/HostProcess.h"
#include "tools/dev-backend/DevBackend.h"

namespace zq::bench {

// One of our test editors in front with text selected in its multi-line field, left alone for a
// minute: first on its own, then with the real application running against the dev backend (with
// a temporary home, onboarding seen, as the end-to-end tests start it). Nobody types, clicks or
// moves the pointer; the kernel's counts of CPU time give what each process spent.
class IdleSession {
 public:
  struct Figures {
    double applicationCorePercent = 0;
    double editorCorePercent = 0;       // with the application running
    double editorAloneCorePercent = 0;  // before the application started
    double applicationWakeupsPerSecond = 0;
    std::chrono::nanoseconds window{0};
  };

  // Each process is watched this long.
  static constexpr std::chrono::seconds kIdleWindow{60};
  // Before a window starts: what start-up and bringing the editor forward set off has ended.
  static constexpr std::chrono::seconds kQuietBeforeWindow{5};
  // The dev environment's port may be held by another run for a while.
  static constexpr std::chrono::milliseconds kPortWait{45000};
  static constexpr std::chrono::milliseconds kPortRetryStep{250};
  // Start-up of the application up to its launch follow-up.
  static constexpr std::chrono::milliseconds kStartTimeout{20000};
  // The application activates itself once after its launch follow-up; the editor comes back after.
  static constexpr std::chrono::milliseconds kSelfActivationWait{3000};
  static constexpr std::chrono::milliseconds kFrontTimeout{10000};
  // How often this program looks while it waits; it does nothing else meanwhile.
  static constexpr std::chrono::milliseconds kWaitStep{100};
  static constexpr int kStopTimeoutMs = 3000;

  IdleSession();
  ~IdleSession();
  IdleSession(const IdleSession&) = delete;
  IdleSession& operator=(const IdleSession&) = delete;

  Expected<Figures, QString> run(testsupport::HostProcess::Toolkit toolkit);

 private:
  Expected<bool, QString> startBackend();
  Expected<bool, QString> startEditor(testsupport::HostProcess::Toolkit toolkit);
  Expected<bool, QString> startApplication();
  Expected<bool, QString> bringEditorForward();
  bool applicationLogged(const QByteArray& text) const;
  void waitFor(std::chrono::milliseconds duration);
  bool waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout);
  QString failure(const QString& what) const;

  QTemporaryDir home_;
  std::unique_ptr<devbackend::DevBackend> backend_;
  platform::X11Workspace workspace_;
  std::unique_ptr<ax::AtspiSystem> system_;
  testsupport::HostProcess editor_;
  QProcess application_;
};

}  // namespace zq::bench
