#pragma once

#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

#include "app/backend/Expected.h"
#include "bench/mainroad/AppProcess.h"
#include "bench/mainroad/X11Probe.h"
#include "platform/ax/AtspiSystem.h"
#include "platform/x11/X11Workspace.h"
#include "tests/integration/hosts/HostProcess.h"
#include "tools/dev-backend/DevBackend.h"

namespace zq::bench {

using Seconds = std::chrono::duration<double>;

// The whole main road, started once: the dev backend on its fixed port, the Qt test editor with a
// phrase selected, and the real application with a temporary home set to the dev environment with
// onboarding seen. Each cycle presses a hot key as a person would and times the steps from what
// the X server, the application's output and the editor's accessible text show.
class MainRoad {
 public:
  // What one cycle of either hot key measured.
  struct Cycle {
    Seconds hotKeyToWindowMapped{};  // the first window of the application mapped after the hot key
    Seconds capture{};               // "stage=focused" to "result=success", as the lines arrived
    Seconds acceptToFieldChanged{};  // review cycles only: the accept chord to the field's new text
    // A field that reports no selection only: the apply's second copy of the host's selection,
    // from the line that finds nothing reported to the check's verdict.
    Seconds applyCheck{};
    // The part of each figure spent in the waits the behaviour itself prescribes (the refocus
    // verification, the accessibility settle, the capture's copy spin), from the application's
    // lines around them: what is left of a figure is ours.
    Seconds hotKeyToWindowMappedWaits{};
    Seconds captureWaits{};
    Seconds acceptToFieldChangedWaits{};
  };

  // A port the dev environment cannot do without: wait for another run (an end-to-end test on
  // the same machine) to let go of it.
  static constexpr std::chrono::milliseconds kPortWait{45000};
  static constexpr std::chrono::milliseconds kPortRetryStep{250};
  // Start-up of the application up to its hot keys being grabbed.
  static constexpr std::chrono::milliseconds kStartTimeout{15000};
  // The application registers its hot keys once more right after its start-up completes.
  static constexpr std::chrono::milliseconds kAfterStartSettle{800};
  // Any one step of a cycle.
  static constexpr std::chrono::milliseconds kStepTimeout{10000};
  // Between cycles: longer than the guard against a repeated activation, so every press counts.
  static constexpr std::chrono::milliseconds kBetweenCycles{450};
  // The review window takes its keys once it shows the rewrite.
  static constexpr std::chrono::milliseconds kBeforeAccept{100};

  // The editor's field: a plain single-line field, or a rich field whose accessibility reports
  // neither its selection nor its caret (the capture copies, and the apply copies again).
  enum class Field { plain, selectionUnreported };

  explicit MainRoad(Field field = Field::plain);
  ~MainRoad();

  // Starts everything; answers why it could not.
  Expected<bool, QString> start();
  // Super+Shift+C: the loader shows while the rewrite is fetched and written in place.
  Expected<Cycle, QString> fastPolish();
  // Super+Shift+X, then Super+Alt+Return once the review window shows the rewrite.
  Expected<Cycle, QString> reviewAndAccept();
  // The application's peak resident size so far (VmHWM), in MB; 0 when it cannot be read.
  double applicationPeakMegabytes() const;

 private:
  Expected<bool, QString> resetField();
  // Serves the event loop and the X probe until the predicate holds or the time-out passes.
  bool serveUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout);
  void serveFor(std::chrono::milliseconds duration);
  Expected<Seconds, QString> captureSince(size_t from);
  // The apply's check of the host's selection among the lines from `from` on; zero without one.
  Seconds applyCheckSince(size_t from) const;
  // The prescribed waits of the hot-key and capture figures of a cycle pressed at `pressed`.
  void fillPrescribedWaits(Cycle& cycle, size_t from, Clock::time_point pressed) const;
  // The prescribed waits of the lines from `from` on that fall between the two time points.
  Seconds prescribedWaitsWithin(size_t from, Clock::time_point begin, Clock::time_point end) const;
  QString failure(const QString& what) const;

  Field fieldKind_;
  QTemporaryDir home_;
  std::unique_ptr<devbackend::DevBackend> backend_;
  X11Probe probe_;
  platform::X11Workspace workspace_;
  std::unique_ptr<ax::AtspiSystem> system_;
  testsupport::HostProcess editor_;
  AppProcess app_;
  ax::ElementRef field_;
};

}  // namespace zq::bench
