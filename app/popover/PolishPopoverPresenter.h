#pragma once

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <memory>

#include "app/backend/UsageEventReporter.h"
#include "app/popover/PolishPopoverControlsWindow.h"
#include "app/popover/PolishPopoverFrequency.h"
#include "app/popover/PolishPopoverPrimaryButtonStyle.h"
#include "app/popover/PolishPopoverServices.h"
#include "app/popover/PolishPopoverSnoozeOption.h"
#include "app/popover/PolishPopoverState.h"
#include "app/popover/PolishPopoverWindow.h"
#include "platform/desktop/InputMonitor.h"

namespace zq {

// Shows and hides the polish bar and its controls card for the watcher, and carries out what the
// person does with them: polish (dismiss, then one polish request), close, the settings of the
// card. While the bar is up, a press, drag or scroll outside the bar and the card, in this
// application or another, dismisses it. Every action, show and dismissal is a usage event. Neither
// panel ever takes the focus. Main thread only.
class PolishPopoverPresenter {
 public:
  // Dismissals that send no "polish_writing_popup_dismissed" event.
  static const QStringList kSilentDismissReasons;

  PolishPopoverPresenter(const PolishPopoverServices& services, PolishPopoverState& state);
  ~PolishPopoverPresenter();
  PolishPopoverPresenter(const PolishPopoverPresenter&) = delete;
  PolishPopoverPresenter& operator=(const PolishPopoverPresenter&) = delete;

  // Shows the bar at the anchor (placement space), or moves it there.
  void show(const QString& telemetryToken, QPointF anchor);
  void dismiss(const QString& reason);
  bool isShown() const { return window_ != nullptr; }
  bool isControlsVisible() const;

  void showControls();
  void closeControls();
  void toggleControls();
  void relayoutForButtonStyle();
  // Gives the bar's view the current style, controls state and shortcut.
  void rebuildRootView();

  void installOutsideInteractionMonitors();
  void removeOutsideInteractionMonitors();
  // A press, drag or scroll at `point` (placement space) outside the bar and the card dismisses.
  void handleOutsideInteraction(const QString& reason, QPointF point);
  bool isPointInsidePopover(QPointF point) const;

  // The views' actions.
  void handlePolishPressed();
  void handleClosePressed();
  void handleFrequencyOptionPressed(PolishPopoverFrequency frequency);
  void handleFrequencyChange(PolishPopoverFrequency frequency);
  void handleSnoozeChange(PolishPopoverSnoozeOption option);
  void handleButtonStyleChange(PolishPopoverPrimaryButtonStyle style);

  PolishPopoverWindow* window() const { return window_; }
  PolishPopoverControlsWindow* controlsWindow() const { return controlsWindow_; }
  // Frames in the placement space (empty rectangles when the panel is absent).
  QRectF windowFrame() const { return windowFrame_; }
  QRectF controlsFrame() const { return controlsFrame_; }
  // "Polish Writing " and the polish shortcut's label.
  QString polishHoverText() const;

 private:
  void sendEvent(const QString& event, const QMap<QString, QString>& properties = {}) const;
  void sendShownTelemetry(const QString& token);
  void setWindowFrame(const QRectF& frame);
  void placeControls();
  PolishPopoverPrimaryButtonStyle buttonStyle() const;

  const PolishPopoverServices& services_;
  PolishPopoverState& state_;
  UsageEventReporter events_;
  QPointer<PolishPopoverWindow> window_;
  QPointer<PolishPopoverControlsWindow> controlsWindow_;
  QRectF windowFrame_;
  QRectF controlsFrame_;
  platform::InputMonitor::Token localMonitor_;
  platform::InputMonitor::Token globalMonitor_;
  // Handed to the panels' callbacks and the monitors' handlers: they do nothing once we are gone.
  std::shared_ptr<PolishPopoverPresenter*> self_;
};

}  // namespace zq
