#include "app/onboarding/OnboardingWindowController.h"

#include <QEvent>

#include "app/onboarding/OnboardingWindow.h"

namespace zq {

const QString OnboardingWindowController::kCloseEvent = QStringLiteral("onboarding_window_close_pressed");
const QString OnboardingWindowController::kHostName = QStringLiteral("Zenquill");

OnboardingWindowController::OnboardingWindowController(const OnboardingServices& services, QWidget* leftView,
                                                       QWidget* rightView, int activeStep,
                                                       std::function<void()> onClosed, QObject* parent)
    : QObject(parent), services_(services), activeStep_(std::max(activeStep, 1)), onClosed_(std::move(onClosed)) {
  window_ = new OnboardingWindow(services.panels);
  window_->setLeftPane(leftView);
  window_->setRightPane(rightView);
  window_->installEventFilter(this);
  connect(window_, &OnboardingWindow::windowWillClose, this, &OnboardingWindowController::handleWindowWillClose);
  connect(window_, &OnboardingWindow::defaultActionRequested, this,
          &OnboardingWindowController::defaultActionRequested);
  window_->centerOnScreen();
  updateFirstResponder();
}

// The controller itself goes with deleteLater (or with the manager), never from inside one of the
// window's own handlers, so the window can go at once.
OnboardingWindowController::~OnboardingWindowController() { delete window_.data(); }

void OnboardingWindowController::replaceViews(QWidget* leftView, QWidget* rightView, int activeStep) {
  activeStep_ = std::max(activeStep, 1);
  if (!window_) return;
  window_->setLeftPane(leftView);
  window_->setRightPane(rightView);
  updateFirstResponder();
}

void OnboardingWindowController::updateFirstResponder() {
  if (!window_) return;
  QWidget* right = window_->rightPane();
  QWidget* left = window_->leftPane();
  if (activeStep_ == kPracticeStep && right) {
    // The practice editor asks for the focus itself a moment later; until then the pane holds it.
    if (!right->isAncestorOf(window_->focusWidget())) right->setFocus(Qt::OtherFocusReason);
    return;
  }
  QWidget* focused = window_->focusWidget();
  if (focused && right && right->isAncestorOf(focused)) focused->clearFocus();
  if (left) left->setFocus(Qt::OtherFocusReason);
}

bool OnboardingWindowController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::WindowActivate) updateFirstResponder();
  return QObject::eventFilter(watched, event);
}

void OnboardingWindowController::handleWindowWillClose() {
  if (closeHandled_) return;
  closeHandled_ = true;
  if (services_.trackEvent) services_.trackEvent(kCloseEvent, {}, std::nullopt, kHostName);
  if (services_.dismissTooltip) services_.dismissTooltip();
  // The manager drops this controller here; it goes on a later turn, after the close event.
  if (onClosed_) onClosed_();
}

}  // namespace zq
