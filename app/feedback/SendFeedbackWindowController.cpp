/*
 * Builds the feedback window and its panel, and links three callbacks to the controller through a
 * weak handle: the panel's close, the panel's send and the window's close hook. show() saves the
 * current activation policy, switches to the regular policy, then places and activates the window.
 * Every close, from either source, arrives at windowWillClose(). That method runs once per
 * opening: it ends the panel, reports the close, calls the creator and then restores the saved
 * policy. Once the destructor has reset the handle, none of the callbacks reaches the controller
 * any more.
 */
#include "app/feedback/SendFeedbackWindowController.h"

#include <QScreen>
#include <QVBoxLayout>
#include <utility>

#include "app/feedback/FeedbackSender.h"
#include "app/feedback/SendFeedbackPanel.h"
#include "app/feedback/SendFeedbackWindow.h"
#include "platform/desktop/BackgroundDrag.h"
#include "platform/desktop/Panels.h"
#include "platform/desktop/Screens.h"

namespace zq {

const QString SendFeedbackWindowController::kTitle = QStringLiteral("Send Feedback");
const QString SendFeedbackWindowController::kCloseEvent = QStringLiteral("send_feedback_window_close_pressed");

SendFeedbackWindowController::SendFeedbackWindowController(FeedbackCategory initialCategory,
                                                           std::function<void()> onWindowClose,
                                                           SendFeedbackWindowServices services)
    : services_(std::move(services)),
      onWindowClose_(std::move(onWindowClose)),
      window_(std::make_unique<SendFeedbackWindow>()),
      self_(std::make_shared<SendFeedbackWindowController*>(this)) {
  window_->setWindowTitle(kTitle);
  window_->setFixedSize(kWidth, kHeight);
  // The level is recorded once here, before any show, and again in show() after the window is on
  // screen.
  platform::Panels::recordManagedWindow(*window_, kLevel, 0);
  platform::BackgroundDrag::install(*window_);

  // Each lambda below holds only this weak copy of self_. After the destructor resets self_,
  // lock() fails and the lambda does nothing.
  std::weak_ptr<SendFeedbackWindowController*> weak = self_;
  SendFeedbackPanel::Services panelServices{
      {services_.scheduler, services_.screens, services_.panels, services_.inputMonitor, services_.workspace},
      services_.notifications,
      services_.events,
      services_.tooltipManager,
      services_.chainManager};
  auto onClose = [weak] {
    if (std::shared_ptr<SendFeedbackWindowController*> self = weak.lock()) (*self)->close();
  };
  // Runs to the end even when the controller has gone: the feedback is sent from values alone.
  auto onSend = [weak, backend = services_.backend, events = services_.events](FeedbackCategory category,
                                                                               const QString& message) {
    // The host is read first, from the lambda's own copy of the reporter, before close() starts
    // the close path.
    const UsageEventReporter::Host host = events.host();
    if (std::shared_ptr<SendFeedbackWindowController*> self = weak.lock()) (*self)->close();
    // A missing backend function, or one that returns null, skips the send. The window has already
    // been closed either way.
    if (BackendAPI* api = backend ? backend() : nullptr) FeedbackSender::send(*api, category, message, host);
  };
  // The panel is parented to the window, so it is deleted together with window_.
  panel_ = new SendFeedbackPanel(initialCategory, std::move(panelServices), onClose, onSend, window_.get());
  auto* layout = new QVBoxLayout(window_.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panel_);

  window_->onClose = [weak] {
    if (std::shared_ptr<SendFeedbackWindowController*> self = weak.lock()) (*self)->windowWillClose();
  };
}

SendFeedbackWindowController::~SendFeedbackWindowController() {
  // This runs first so every callback still pending finds the handle empty. Clearing onClose stops
  // a close of the window from calling windowWillClose while window_ is being destroyed.
  self_.reset();
  window_->onClose = nullptr;
}

void SendFeedbackWindowController::show() {
  if (services_.activationPolicy) {
    // This is saved so that windowWillClose() can restore it. It is left empty when there is no
    // activation-policy service.
    previousActivationPolicy_ = services_.activationPolicy->activationPolicy();
    services_.activationPolicy->setActivationPolicy(platform::ActivationPolicy::Policy::regular);
  }
  // First placement, made while window_->screen() may not yet name the screen the window will use.
  centre();
  window_->show();
  isOpen_ = true;
  platform::Panels::recordManagedWindow(*window_, kLevel, 0);
  // Now that it is on a screen, centred on that one.
  centre();
  window_->raise();
  window_->activateWindow();
}

void SendFeedbackWindowController::close() { window_->close(); }

// isOpen_ is cleared only by windowWillClose(), so a window that is hidden some other way also
// counts as not shown.
bool SendFeedbackWindowController::isShown() const { return isOpen_ && window_->isVisible(); }

FeedbackCategory SendFeedbackWindowController::category() const { return panel_->category(); }

std::optional<QRect> SendFeedbackWindowController::centredFrame(const platform::Screens& screens,
                                                                const std::optional<QString>& screenName, QSize size) {
  std::optional<platform::ScreenInfo> screen;
  for (const platform::ScreenInfo& candidate : screens.screens()) {
    // Every screen is checked, so if several screens share the name the last one wins. With no
    // name, or no match, the main screen is used below.
    if (screenName && candidate.name == *screenName) screen = candidate;
  }
  if (!screen) screen = screens.mainScreen();
  if (!screen || screen->visibleFrame.isEmpty()) return std::nullopt;
  const QPointF middle = screen->visibleFrame.center();
  // Example: a 320x240 window on a visible frame centred at (960, 540) gives a rectangle starting
  // at (800, 420). toTopLeft then converts it into Qt's coordinate space.
  const QRectF placed(middle.x() - size.width() / 2.0, middle.y() - size.height() / 2.0, size.width(), size.height());
  const QRectF topLeft = screens.toTopLeft(placed);
  // Only the converted origin is rounded; the width and height are kept exactly as given.
  return QRect(qRound(topLeft.x()), qRound(topLeft.y()), size.width(), size.height());
}

void SendFeedbackWindowController::centre() {
  // Without a Screens service the window keeps whatever position it already has.
  if (!services_.screens) return;
  const std::optional<QString> screenName =
      window_->screen() ? std::optional<QString>(window_->screen()->name()) : std::nullopt;
  if (const std::optional<QRect> frame = centredFrame(*services_.screens, screenName, window_->size())) {
    window_->setGeometry(*frame);
  }
}

void SendFeedbackWindowController::windowWillClose() {
  // A second close in the same opening, or a close of a window that was never shown, stops here.
  if (!isOpen_) return;
  isOpen_ = false;
  panel_->disappear();
  services_.events.send(kCloseEvent, {});
  // The creator may drop this controller from its callback: nothing of it is used afterwards.
  platform::ActivationPolicy* policy = services_.activationPolicy;
  // The exchange empties the saved policy, so it is restored at most once per opening.
  const std::optional<platform::ActivationPolicy::Policy> previous = std::exchange(previousActivationPolicy_, {});
  if (const std::function<void()> onWindowClose = onWindowClose_) onWindowClose();
  // Only locals are used here, because the creator's callback just above may have destroyed the
  // controller.
  if (policy && previous) policy->setActivationPolicy(*previous);
}

}  // namespace zq
