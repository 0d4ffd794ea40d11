#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include <QCoroTask>

#include "app/popover/PolishPopoverControl.h"
#include "app/popover/PolishPopoverFrequency.h"
#include "app/popover/PolishPopoverServices.h"
#include "app/popover/PolishPopoverState.h"
#include "platform/ax/Value.h"
#include "platform/foundation/Scheduler.h"
#include "platform/x11/RunningApplication.h"

namespace zq {

class PolishPopoverPresenter;
class ReusedAxAnswers;

// Where an anchor came from; the first four names are logged.
enum class PolishPopoverAnchorSource { locked, mouseup, axBounds, mouseNow, none };
QString anchorSourceName(PolishPopoverAnchorSource source);

// The watcher behind the polish button: ten times a second it decides whether the small floating
// button should appear beside text the person has just selected by dragging the mouse in another
// application, and when it must go again. Gates first (settings, snooze, a rewrite or the review
// window, a hostile host, onboarding, ourselves in front), then the mouse (a release after a drag
// of at least 6 points arms a short-lived trigger), then the focused element's selection, its
// tests, the anchor and the panels. Main thread only.
//
// Ticks never overlap: a firing that finds a tick still waiting (on accessibility retries, or on a
// copy through the clipboard) returns at once. While nothing happens a tick costs no request to
// the display server or another application: the mouse comes from the input monitor's record and
// accessibility answers are reused until input is seen or another window comes forward.
class PolishPopoverManager final : public QObject, public PolishPopoverControl {
  Q_OBJECT

 public:
  static constexpr double kMinimumDragDistance = 6.0;
  static constexpr double kPendingDragTriggerDuration = 0.8;
  // A shown button stays up this long although focus or selection seem lost.
  static constexpr double kTransientPostShowDuration = 1.0;
  static constexpr int kEditableAncestorDepth = 3;
  // Accessibility retries after a drag-release: attempts and the pauses between them.
  static constexpr int kRangeRetryAttempts = 4;
  static inline const QList<unsigned> kRetryPausesMs{30, 60, 120};
  // Frequency parameters.
  static constexpr int kAlwaysMinimumLength = 1;
  static constexpr int kMinimalMinimumLength = 100;
  static constexpr double kMinimalStabilityTime = 1.0;
  static constexpr double kMinimalSpacing = 10.0;
  // Hosts that drop their selection or focus while the button is clicked: the listed
  // identifiers, then the same applications' Linux identifiers.
  static const QStringList kStickyHostBundleIDs;

  explicit PolishPopoverManager(PolishPopoverServices services, QObject* parent = nullptr);
  ~PolishPopoverManager() override;

  // PolishPopoverControl
  void start(platform::Millis interval) override;
  void clearSnooze() override;
  void stop();

  // One decision step; also started by the timer. Resolves at once when a tick is in flight.
  QCoro::Task<void> tick();
  bool isTickInFlight() const { return tickInFlight_; }

  // Pending-trigger operations.
  void beginPendingDragTrigger(std::optional<QPointF> mouseUpLocation, double now);
  void clearPendingDragTrigger(const QString& reason);
  // True when there is no trigger or it has just expired (and was dropped with the reason).
  bool expirePendingDragTrigger(const QString& reason, double now);
  std::optional<QString> keepVisibleReason(double now) const;

  // The anchor for a selection (placement space).
  QCoro::Task<std::pair<QPointF, PolishPopoverAnchorSource>> resolveAnchor(int64_t location, int64_t length,
                                                                           ax::ElementRef element);

  const PolishPopoverState& state() const { return state_; }
  PolishPopoverState& mutableState() { return state_; }
  PolishPopoverPresenter& presenter() { return *presenter_; }
  // Accessibility reads that reached the other application (the idle-cost check).
  int accessibilityReads() const;

 private:
  static QCoro::Task<void> runTick(QPointer<PolishPopoverManager> self);
  // Steps 1 to 7; answers false (after clearing and dismissing) when a gate holds.
  bool passesGates(PolishPopoverFrequency frequency);
  // Step 8; answers false when the tick ends there.
  bool trackMouse();
  double now() const;
  std::optional<QPointF> placementPoint(QPointF topLeft) const;
  std::optional<QPointF> mouseLocationNow() const;
  std::optional<platform::RunningApplication> frontmost() const { return front_; }
  void endOrDismiss(double now, const QString& dismissReason);

  PolishPopoverServices services_;
  PolishPopoverState state_;
  std::unique_ptr<ReusedAxAnswers> answers_;
  std::unique_ptr<PolishPopoverPresenter> presenter_;
  platform::WorkItemRef timer_;
  bool tickInFlight_ = false;
  // The application in front, as the workspace announces it (no request per tick).
  std::optional<platform::RunningApplication> front_;
  uint64_t frontChanges_ = 0;
  // The button record's counts the last tick had seen.
  uint64_t seenPresses_ = 0;
  uint64_t seenReleases_ = 0;
};

}  // namespace zq
