/*
 * Shows, moves and removes the floating polish bar and its controls card as borderless panels, and
 * turns their presses into telemetry, state changes and a rewrite request. Panels, screens,
 * preferences, scheduler and input monitor all come from the shared services, and the selection
 * and anchor fields live in the state owned with the manager. Every callback handed to a window, a
 * signal or an input monitor holds only a weak copy of `self_`, so nothing reaches the presenter
 * once it is gone. Showing the bar installs monitors for mouse activity anywhere; a press outside
 * both panels dismisses it and records the current selection as dismissed. Deleting a panel is
 * deferred, because the dismissal may be running inside that panel's own handler.
 */
#include "app/popover/PolishPopoverPresenter.h"

#include <QPainterPath>
#include <QRegion>

#include "app/actionmenu/ActionType.h"
#include "app/actionmenu/HotkeyConfigurationService.h"
#include "app/popover/PolishPopoverControlsWindow.h"
#include "app/popover/PolishPopoverGeometry.h"
#include "app/popover/PolishPopoverSettings.h"
#include "app/popover/PolishPopoverWindow.h"
#include "app/popover/PopoverHoverHelp.h"
#include "platform/desktop/Panels.h"
#include "platform/desktop/Screens.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/Preferences.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

// Dismiss reasons that are logged but send no dismissed event: the presenter's own button, option
// and snooze paths plus `stop`.
const QStringList PolishPopoverPresenter::kSilentDismissReasons = {
    QStringLiteral("dismiss-action"), QStringLiteral("polish-action"), QStringLiteral("frequency-never"),
    QStringLiteral("snoozed"), QStringLiteral("stop")};

namespace {

constexpr int kPopUpMenuLevel = 101;
constexpr unsigned kJoinsAllSpacesAndFullScreenAuxiliary = 258;
// One mask used by both the local and the global monitor: presses, drags and scrolls count as
// outside interaction, bare moves do not.
constexpr unsigned kOutsideInteractionKinds = platform::kMouseDown | platform::kMouseDragged | platform::kMouseScroll;

// Shared by the bar and the controls card, so both panels stack and behave the same way.
platform::PanelStyle panelStyle() {
  platform::PanelStyle style;
  style.level = kPopUpMenuLevel;
  style.collectionBehavior = kJoinsAllSpacesAndFullScreenAuxiliary;
  style.bypassesWindowManager = true;
  style.hasShadow = false;
  return style;
}

// The visible part of a panel: its bar or card, rounded.
QRegion visibleRegion(const QRectF& rect) {
  // The 10-point corners become a polygon, so the region follows the curve only as closely as that
  // polygon does.
  QPainterPath path;
  path.addRoundedRect(rect, 10, 10);
  return QRegion(path.toFillPolygon().toPolygon());
}

// The shortcut of "Polish Selected Text", or its default binding.
KeyboardShortcut polishShortcut(HotkeyConfigurationService* configuration) {
  // Both a missing service and a table without a `nextRewrite` entry fall back to the default
  // binding.
  if (configuration) {
    const auto& table = configuration->shortcuts();
    if (auto found = table.find(ActionType::nextRewrite); found != table.end()) return found->second;
  }
  return HotkeyConfigurationService::defaultShortcuts().at(ActionType::nextRewrite);
}

// The shortcut's modifiers in the order the stored label uses (Super, Shift, Alt, Ctrl: ⌘⇧⌥⌃),
// with the names people read on this desktop, then its key.
QString hoverLabel(const KeyboardShortcut& shortcut) {
  QStringList parts;
  if (shortcut.modifiers & KeyboardShortcut::kCommand) parts << QStringLiteral("Super");
  if (shortcut.modifiers & KeyboardShortcut::kShift) parts << QStringLiteral("Shift");
  if (shortcut.modifiers & KeyboardShortcut::kOption) parts << QStringLiteral("Alt");
  if (shortcut.modifiers & KeyboardShortcut::kControl) parts << QStringLiteral("Ctrl");
  // A copy with no modifiers is labelled, leaving the modifier names to the list built above; with
  // Shift and Ctrl and a key labelled "P" the result is "Shift+Ctrl+P".
  KeyboardShortcut keyOnly = shortcut;
  keyOnly.modifiers = 0;
  parts << keyOnly.linuxLabel();
  return parts.join(QLatin1Char('+'));
}

}  // namespace

// `self_` owns a pointer back to this object; the weak copies taken from it are what lets late
// callbacks detect a destroyed presenter.
PolishPopoverPresenter::PolishPopoverPresenter(const PolishPopoverServices& services, PolishPopoverState& state)
    : services_(services),
      state_(state),
      events_(services.trackEvent, services.resolvedBundleID, services.bundleDisplayName),
      self_(std::make_shared<PolishPopoverPresenter*>(this)) {}

PolishPopoverPresenter::~PolishPopoverPresenter() {
  // Reset first, so any callback still queued finds nothing to lock before the windows below are
  // deleted.
  self_.reset();
  removeOutsideInteractionMonitors();
  delete controlsWindow_.data();
  delete window_.data();
}

PolishPopoverPrimaryButtonStyle PolishPopoverPresenter::buttonStyle() const {
  return PolishPopoverSettings::currentButtonStyle(*services_.preferences);
}

bool PolishPopoverPresenter::isControlsVisible() const { return controlsWindow_ && controlsWindow_->isVisible(); }

void PolishPopoverPresenter::sendEvent(const QString& event, const QMap<QString, QString>& properties) const {
  events_.send(event, properties);
}

QString PolishPopoverPresenter::polishHoverText() const {
  // `hotkeyConfiguration` is an optional getter; when it is empty the default polish binding is
  // shown.
  return QStringLiteral("Polish Writing ") +
         hoverLabel(polishShortcut(services_.hotkeyConfiguration ? services_.hotkeyConfiguration() : nullptr));
}

void PolishPopoverPresenter::setWindowFrame(const QRectF& frame) {
  // Stored even without a window; the hit test and the controls placement read this frame.
  windowFrame_ = frame;
  if (!window_) return;
  services_.panels->setFrame(*window_, services_.screens->toTopLeft(frame).toRect());
  // The bar rectangle is in the panel's own coordinates, so the cut does not depend on where the
  // frame was placed.
  services_.panels->cutToRegion(*window_, visibleRegion(PolishPopoverGeometry::barRect(buttonStyle())));
}

void PolishPopoverPresenter::placeControls() {
  if (!controlsWindow_) return;
  // Derived from the bar's frame, so this must run after `setWindowFrame` whenever the bar moves.
  controlsFrame_ = PolishPopoverGeometry::controlsFrame(windowFrame_, buttonStyle());
  services_.panels->setFrame(*controlsWindow_, services_.screens->toTopLeft(controlsFrame_).toRect());
  services_.panels->cutToRegion(*controlsWindow_, visibleRegion(PolishPopoverGeometry::cardRect()));
}

void PolishPopoverPresenter::show(const QString& telemetryToken, QPointF anchor) {
  const std::optional<platform::ScreenInfo> screen = services_.screens->screenContainingOrMain(anchor);
  // No screen for the anchor means nothing is shown or moved.
  if (!screen) return;
  const PolishPopoverPrimaryButtonStyle style = buttonStyle();
  const QRectF frame = PolishPopoverGeometry::popoverFrame(screen->visibleFrame, style, anchor);
  if (!window_) {
    std::weak_ptr<PolishPopoverPresenter*> weak = self_;
    // Wraps a member function in a closure that runs it only while the presenter still exists.
    auto act = [weak](void (PolishPopoverPresenter::*action)()) {
      return [weak, action] {
        if (auto self = weak.lock()) ((*self)->*action)();
      };
    };
    auto* window = new PolishPopoverWindow({act(&PolishPopoverPresenter::handlePolishPressed),
                                            act(&PolishPopoverPresenter::handleClosePressed),
                                            act(&PolishPopoverPresenter::toggleControls)});
    services_.panels->configure(*window, panelStyle());
    window_ = window;
    // The hover help follows the polish shortcut while the bar is up.
    if (HotkeyConfigurationService* configuration =
            services_.hotkeyConfiguration ? services_.hotkeyConfiguration() : nullptr) {
      // The window is the connection's context, so the link ends when the bar's window is deleted.
      QObject::connect(configuration, &HotkeyConfigurationService::shortcutsChanged, window, [weak] {
        if (auto self = weak.lock()) (*self)->rebuildRootView();
      });
    }
    rebuildRootView();
    setWindowFrame(frame);
    services_.panels->setAlpha(*window, 1.0);
    services_.panels->orderFront(*window);
    // Monitors are installed after the panel is ordered front, so the press that follows can
    // dismiss it.
    sendShownTelemetry(telemetryToken);
    installOutsideInteractionMonitors();
    return;
  }
  setWindowFrame(frame);
  // An existing bar that is already visible is only moved; shown telemetry is sent only when it
  // comes back into view.
  if (!window_->isVisible()) {
    services_.panels->setAlpha(*window_, 1.0);
    services_.panels->orderFront(*window_);
    sendShownTelemetry(telemetryToken);
  }
  installOutsideInteractionMonitors();
  if (isControlsVisible()) placeControls();
  rebuildRootView();
}

void PolishPopoverPresenter::sendShownTelemetry(const QString& token) {
  // The same token twice counts as one showing, so moving the bar for one selection sends a single
  // event.
  if (state_.lastShownTelemetryToken == token) return;
  state_.lastShownTelemetryToken = token;
  sendEvent(QStringLiteral("polish_writing_popup_shown"));
}

void PolishPopoverPresenter::dismiss(const QString& reason) {
  // Monitors go even when there is no window, so a dismissal always leaves no outside-interaction
  // handlers.
  removeOutsideInteractionMonitors();
  if (!window_) return;
  PopoverHoverHelp::hide();
  logLine(QStringLiteral("[ZQ-Mac][PolishPopover] dismiss reason=") + reason);
  if (!kSilentDismissReasons.contains(reason)) {
    sendEvent(QStringLiteral("polish_writing_popup_dismissed"), {{QStringLiteral("reason"), reason}});
  }
  // The card is closed before the bar is ordered out, and its rebuild of the bar's view happens
  // while `window_` is still set.
  closeControls();
  services_.panels->orderOut(*window_);
  // Later: the dismissal may come from one of the window's own buttons.
  window_->deleteLater();
  window_ = nullptr;
  // Cleared so an empty frame, not the old one, is what later hit tests see.
  windowFrame_ = QRectF();
}

void PolishPopoverPresenter::rebuildRootView() {
  if (!window_) return;
  const PolishPopoverPrimaryButtonStyle style = buttonStyle();
  // Pushes style, card visibility and hover text together, so any change to one of them only needs
  // this call.
  PolishPopoverView* view = window_->view();
  view->setButtonStyle(style);
  view->setControlsVisible(isControlsVisible());
  view->setPolishHoverText(polishHoverText());
}

void PolishPopoverPresenter::showControls() {
  if (!window_) return;
  std::weak_ptr<PolishPopoverPresenter*> weak = self_;
  PolishPopoverControlsView::Actions actions;
  actions.onFrequencyOptionPressed = [weak](PolishPopoverFrequency frequency) {
    if (auto self = weak.lock()) (*self)->handleFrequencyOptionPressed(frequency);
  };
  actions.onFrequencyChange = [weak](PolishPopoverFrequency frequency) {
    if (auto self = weak.lock()) (*self)->handleFrequencyChange(frequency);
  };
  actions.onSnoozeChange = [weak](PolishPopoverSnoozeOption option) {
    if (auto self = weak.lock()) (*self)->handleSnoozeChange(option);
  };
  actions.onButtonStyleChange = [weak](PolishPopoverPrimaryButtonStyle style) {
    if (auto self = weak.lock()) (*self)->handleButtonStyleChange(style);
  };
  actions.onDismiss = [weak] {
    if (auto self = weak.lock()) (*self)->closeControls();
  };
  // Each opening builds a fresh card window; `closeControls` deletes it rather than hiding it.
  auto* controls = new PolishPopoverControlsWindow(*services_.preferences, *services_.scheduler, std::move(actions));
  services_.panels->configure(*controls, panelStyle());
  controlsWindow_ = controls;
  // Placement reads `windowFrame_`, so the card lands relative to where the bar currently is.
  placeControls();
  services_.panels->setAlpha(*controls, 1.0);
  // Ordered after the bar's panel: it lies above it.
  services_.panels->orderFront(*controls);
  rebuildRootView();
}

void PolishPopoverPresenter::closeControls() {
  if (!controlsWindow_) return;
  PopoverHoverHelp::hide();
  // Deleted later (this may run inside one of its own segments' handlers): deaf at once.
  controlsWindow_->view()->stopObserving();
  services_.panels->orderOut(*controlsWindow_);
  controlsWindow_->deleteLater();
  controlsWindow_ = nullptr;
  controlsFrame_ = QRectF();
  // The bar's view learns that the card is gone.
  rebuildRootView();
}

void PolishPopoverPresenter::toggleControls() {
  // The event names the state being entered: `off` when the card was open.
  if (isControlsVisible()) {
    sendEvent(QStringLiteral("polish_writing_popup_controls_toggled"),
              {{QStringLiteral("state"), QStringLiteral("off")}});
    closeControls();
  } else {
    sendEvent(QStringLiteral("polish_writing_popup_controls_toggled"),
              {{QStringLiteral("state"), QStringLiteral("on")}});
    showControls();
  }
}

void PolishPopoverPresenter::relayoutForButtonStyle() {
  if (!window_) return;
  const PolishPopoverPrimaryButtonStyle style = buttonStyle();
  std::optional<platform::ScreenInfo> screen;
  // With a locked anchor the frame is computed again from scratch; otherwise, for example after a
  // polish press cleared the anchor, the current frame is recentred for the new style.
  if (state_.lockedAnchorPoint) screen = services_.screens->screenContainingOrMain(*state_.lockedAnchorPoint);
  if (screen) {
    setWindowFrame(PolishPopoverGeometry::popoverFrame(screen->visibleFrame, style, *state_.lockedAnchorPoint));
  } else {
    setWindowFrame(PolishPopoverGeometry::recentred(windowFrame_, style));
  }
  if (isControlsVisible()) placeControls();
  rebuildRootView();
}

void PolishPopoverPresenter::installOutsideInteractionMonitors() {
  // Repeated calls are no-ops while either monitor exists, and nothing is installed without an
  // input monitor service.
  if (localMonitor_ || globalMonitor_ || !services_.inputMonitor) return;
  std::weak_ptr<PolishPopoverPresenter*> weak = self_;
  platform::Scheduler* scheduler = services_.scheduler;
  platform::Screens* screens = services_.screens;
  // The handlers act a moment later on the main queue; the local one never swallows the event.
  auto later = [weak, scheduler, screens](const platform::MouseEvent& event) {
    // Converted before queuing because `isPointInsidePopover` compares in the same space as
    // `windowFrame_`.
    const QPointF point = screens->fromTopLeft(event.position);
    scheduler->async([weak, point] {
      if (auto self = weak.lock()) (*self)->handleOutsideInteraction(QStringLiteral("outside-interaction"), point);
    });
  };
  localMonitor_ = services_.inputMonitor->addLocalMouseMonitor(kOutsideInteractionKinds,
                                                               [later](const platform::MouseEvent& event) {
                                                                 later(event);
                                                                 return false;
                                                               });
  globalMonitor_ = services_.inputMonitor->addGlobalMouseMonitor(kOutsideInteractionKinds, later);
}

void PolishPopoverPresenter::removeOutsideInteractionMonitors() {
  localMonitor_.reset();
  globalMonitor_.reset();
}

bool PolishPopoverPresenter::isPointInsidePopover(QPointF point) const {
  // The bar and the card, not their transparent margins: clicks there reach the window below.
  auto inside = [point](const QRectF& frame, const QRectF& part) {
    // Parts are measured from the frame's top, while y in this space grows upward: frame (100,
    // 200, 300, 80) with part (10, 8, 120, 40) places the part at x 110, y 200 + 80 − 8 − 40 =
    // 232.
    const QRectF placed(frame.x() + part.x(), frame.y() + frame.height() - part.y() - part.height(), part.width(),
                        part.height());
    return placed.contains(point);
  };
  if (window_ && window_->isVisible() && inside(windowFrame_, PolishPopoverGeometry::barRect(buttonStyle()))) {
    return true;
  }
  // The card counts only while it is visible, so a press where a closed card used to be dismisses
  // the bar.
  return isControlsVisible() && inside(controlsFrame_, PolishPopoverGeometry::cardRect());
}

void PolishPopoverPresenter::handleOutsideInteraction(const QString& reason, QPointF point) {
  if (!window_) return;
  if (isPointInsidePopover(point)) return;
  // Copied even when empty, so this can also clear an earlier dismissed signature.
  state_.dismissedSelectionSignature = state_.lastSelectionSignature;
  dismiss(reason);
}

void PolishPopoverPresenter::handlePolishPressed() {
  sendEvent(QStringLiteral("polish_writing_popup_pressed"));
  // Unlike the other paths, an earlier dismissed signature is kept when there is no current
  // selection signature.
  if (state_.lastSelectionSignature) state_.dismissedSelectionSignature = state_.lastSelectionSignature;
  state_.lockedAnchorPoint.reset();
  // The bar is dismissed before the rewrite is requested, and with a silent reason since the
  // pressed event was already sent.
  dismiss(QStringLiteral("polish-action"));
  if (services_.triggerRewrite) services_.triggerRewrite(false, true, false, false);
}

void PolishPopoverPresenter::handleClosePressed() {
  sendEvent(QStringLiteral("polish_writing_popup_close_pressed"));
  state_.dismissedSelectionSignature = state_.lastSelectionSignature;
  dismiss(QStringLiteral("dismiss-action"));
}

void PolishPopoverPresenter::handleFrequencyOptionPressed(PolishPopoverFrequency frequency) {
  // Only the minimal and never options send a pressed event; any other option sends none here.
  if (frequency == PolishPopoverFrequency::minimal)
    sendEvent(QStringLiteral("polish_writing_popup_option_minimal_pressed"));
  if (frequency == PolishPopoverFrequency::never)
    sendEvent(QStringLiteral("polish_writing_popup_option_never_pressed"));
}

void PolishPopoverPresenter::handleFrequencyChange(PolishPopoverFrequency frequency) {
  sendEvent(QStringLiteral("polish_writing_popup_option_%1_selected").arg(rawValue(frequency)));
  // Every selection sends its event, but only `never` dismisses the bar, marking the current
  // selection as dismissed.
  if (frequency != PolishPopoverFrequency::never) return;
  state_.dismissedSelectionSignature = state_.lastSelectionSignature;
  dismiss(QStringLiteral("frequency-never"));
}

void PolishPopoverPresenter::handleSnoozeChange(PolishPopoverSnoozeOption option) {
  static const QMap<PolishPopoverSnoozeOption, QString> names = {
      {PolishPopoverSnoozeOption::oneHour, QStringLiteral("1_hour")},
      {PolishPopoverSnoozeOption::oneDay, QStringLiteral("1_day")},
      {PolishPopoverSnoozeOption::oneWeek, QStringLiteral("1_week")}};
  // An option missing from the table yields an empty name in the event.
  sendEvent(QStringLiteral("polish_writing_popup_snooze_%1_selected").arg(names.value(option)));
  state_.dismissedSelectionSignature = state_.lastSelectionSignature;
  dismiss(QStringLiteral("snoozed"));
}

void PolishPopoverPresenter::handleButtonStyleChange(PolishPopoverPrimaryButtonStyle) {
  static const QMap<PolishPopoverPrimaryButtonStyle, QString> names = {
      {PolishPopoverPrimaryButtonStyle::polishWriting, QStringLiteral("full")},
      {PolishPopoverPrimaryButtonStyle::polish, QStringLiteral("compact")},
      {PolishPopoverPrimaryButtonStyle::iconOnly, QStringLiteral("icon_only")}};
  // The name comes from the style read back from preferences, not the argument, so this relies on
  // the new style having been stored before the call.
  sendEvent(QStringLiteral("polish_writing_popup_button_style_%1_selected").arg(names.value(buttonStyle())));
  relayoutForButtonStyle();
}

}  // namespace zq
