/*
 * Runs one onboarding at a time. show() creates the step cell, a binding over it, both panes and
 * the window controller, and switches the activation policy to regular. Each write through the
 * binding reaches setStep, which clamps the step, stores it, posts the step change and has the
 * controller swap in new panes. close() and finish() tear the run down: the controller is deleted
 * later, the binding and the cell are dropped, the previous policy returns, and the close
 * notification is posted once.
 */
#include "app/onboarding/OnboardingManager.h"

#include <QApplication>
#include <QWidget>

#include "app/actionmenu/HotkeyConfigurationService.h"
#include "app/onboarding/OnboardingLeftView.h"
#include "app/onboarding/OnboardingNotificationNames.h"
#include "app/onboarding/OnboardingRightView.h"
#include "app/onboarding/OnboardingWindow.h"
#include "app/onboarding/OnboardingWindowController.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/x11/Workspace.h"

namespace zq {

const QString OnboardingManager::kOnboardingClosedReason = QStringLiteral("onboardingClosed");

namespace {

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

QString keyWindowTitle() {
  QWidget* key = QApplication::activeWindow();
  return key ? key->windowTitle() : QStringLiteral("(none)");
}

}  // namespace

OnboardingManager::OnboardingManager(OnboardingServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

// The controller is a child: it goes with the manager and takes its window along.
OnboardingManager::~OnboardingManager() = default;

std::optional<int> OnboardingManager::currentStep() const {
  if (!binding_) return std::nullopt;
  return binding_->get();
}

HotkeyConfigurationService& OnboardingManager::hotkeyConfiguration() const {
  // Falls back to the shared service when none was injected.
  return services_.hotkeyConfiguration ? *services_.hotkeyConfiguration : HotkeyConfigurationService::shared();
}

KeyboardShortcut OnboardingManager::polishShortcut() const {
  const HotkeyConfigurationService& configuration = hotkeyConfiguration();
  // Lookup order: the configured shortcut, then the default one, then the step's fallback.
  if (auto it = configuration.shortcuts().find(ActionType::nextRewrite); it != configuration.shortcuts().end()) {
    return it->second;
  }
  const auto& defaults = HotkeyConfigurationService::defaultShortcuts();
  if (auto it = defaults.find(ActionType::nextRewrite); it != defaults.end()) return it->second;
  return OnboardingStep::fallbackPolishShortcut();
}

QString OnboardingManager::shortcutDisplayText() const { return zq::shortcutDisplayText(polishShortcut()); }

QWidget* OnboardingManager::window() const {
  return windowController_ ? static_cast<QWidget*>(windowController_->window()) : nullptr;
}

void OnboardingManager::show(int step, std::function<void()> completion) {
  // A second show reuses the window. It replaces the completion and moves to the requested step,
  // which setStep clamps through the binding.
  if (windowController_) {
    logLine(QStringLiteral("[ZQ-Mac] OnboardingManager: show requested but window already exists. Updating step to ") +
            QString::number(step) + QStringLiteral("."));
    onComplete_ = std::move(completion);
    if (binding_ && binding_->get() != step) binding_->set(step);
    activateWindow();
    return;
  }
  onComplete_ = std::move(completion);
  isActive_ = true;
  // A requested step of 0 becomes 1, and one above kCount becomes kCount.
  const int initial = std::clamp(step, 1, OnboardingStep::kCount);
  stepCell_ = std::make_shared<int>(initial);
  std::weak_ptr<int> cell = stepCell_;
  // Once the run ends the cell is gone, and a leftover binding reads step 1.
  binding_ = OnboardingStepBinding{[cell] { return cell.lock() ? *cell.lock() : 1; },
                                   [this, cell](int value) {
                                     // A binding of an ended run writes nothing.
                                     if (cell.lock() == stepCell_ && stepCell_) setStep(value);
                                   }};
  const QList<OnboardingStep> steps = this->steps();
  auto* left = new OnboardingLeftView(*this, steps, *binding_);
  auto* right = new OnboardingRightView(*this, steps, *binding_);
  // The controller reports the window's own closing through finish().
  auto* controller = new OnboardingWindowController(
      services_, left, right, initial, [this] { finish(); }, this);
  // Return in the window goes to whichever left pane is current at that moment.
  connect(controller, &OnboardingWindowController::defaultActionRequested, this, [this] {
    if (auto* pane =
            windowController_ ? qobject_cast<OnboardingLeftView*>(windowController_->window()->leftPane()) : nullptr) {
      pane->performDefaultAction();
    }
  });
  // The policy in force before onboarding is kept here and restored by finish().
  previousActivationPolicy_ = services_.activationPolicy->activationPolicy();
  services_.activationPolicy->setActivationPolicy(platform::ActivationPolicy::Policy::regular);
  // Stored before the window is shown, so activateWindow can find the window.
  windowController_ = controller;
  controller->window()->show();
  activateWindow();
}

void OnboardingManager::activateWindow() {
  QWidget* window = this->window();
  if (!window) return;
  window->raise();
  window->activateWindow();
  // Also activates the process through the workspace, but only when both the workspace and the
  // process identifier are known.
  if (services_.workspace && services_.processIdentifier) services_.workspace->activate(services_.processIdentifier);
}

void OnboardingManager::setStep(int step) {
  if (!stepCell_) return;
  const int value = std::clamp(step, 1, OnboardingStep::kCount);
  *stepCell_ = value;
  // Each step starts its stage count afresh.
  currentStage_ = 0;
  services_.notifications->post(OnboardingNotificationNames::kOnboardingStepDidChange, {},
                                QVariantMap{{QStringLiteral("step"), value}});
  // Replaces both panes, including the one whose click led here.
  rebuildViews(value);
}

void OnboardingManager::rebuildViews(int step) {
  if (!binding_ || !windowController_) return;
  const QList<OnboardingStep> steps = this->steps();
  windowController_->replaceViews(new OnboardingLeftView(*this, steps, *binding_),
                                  new OnboardingRightView(*this, steps, *binding_), std::max(step, 1));
}

void OnboardingManager::refocus() {
  QPointer<QWidget> window = this->window();
  if (!window) {
    logLine("[ZQ-Mac] OnboardingManager: refocus failed - no window");
    return;
  }
  logLine(QStringLiteral("[ZQ-Mac] OnboardingManager: forcing refocus on onboarding window keyBefore=") +
          keyWindowTitle() + QStringLiteral(" isKeyBefore=") + boolText(window->isActiveWindow()) +
          QStringLiteral(" isMainBefore=") + boolText(window->isActiveWindow()));
  activateWindow();
  // The delayed log checks that the manager is still alive; logRefocusState then checks the
  // window.
  services_.scheduler->after(kRefocusStateLogDelay, [this, alive = QPointer<OnboardingManager>(this), window] {
    if (alive) logRefocusState(window);
  });
}

void OnboardingManager::logRefocusState(QPointer<QWidget> window) {
  // The window may have closed in the meantime: then there is nothing to report.
  if (!window) return;
  logLine(QStringLiteral("[ZQ-Mac] OnboardingManager: refocus state keyNow=") + keyWindowTitle() +
          QStringLiteral(" isKeyNow=") + boolText(window->isActiveWindow()) + QStringLiteral(" isMainNow=") +
          boolText(window->isActiveWindow()));
}

void OnboardingManager::close() {
  // With neither a controller nor an active run there is nothing to do, so a second close is
  // harmless.
  if (!windowController_ && !isActive_) return;
  if (services_.dismissTooltip) services_.dismissTooltip();
  // If closing the window already ran finish() through the controller's callback, the call below
  // returns at its guard.
  if (windowController_ && windowController_->window()) windowController_->window()->close();
  finish();
}

void OnboardingManager::finish() {
  if (!windowController_ && !isActive_) return;
  // The tooltip reset runs on a later turn and is skipped if the manager has gone by then.
  services_.scheduler->async([alive = QPointer<OnboardingManager>(this)] {
    if (alive && alive->services_.requestPostOnboardingTooltipReset) {
      alive->services_.requestPostOnboardingTooltipReset(kOnboardingClosedReason);
    }
  });
  if (OnboardingWindowController* controller = windowController_.data()) {
    // finish() may run inside the window's own close handling: the controller goes later.
    controller->deleteLater();
  }
  // The pointer is cleared at once, so later calls see no run even though the controller is not
  // yet deleted.
  windowController_.clear();
  binding_.reset();
  stepCell_.reset();
  currentStage_ = 0;
  if (previousActivationPolicy_) {
    services_.activationPolicy->setActivationPolicy(*previousActivationPolicy_);
    previousActivationPolicy_.reset();
  }
  // The close notification is posted only for a run that was active, and so at most once per run.
  if (isActive_) {
    isActive_ = false;
    services_.notifications->post(OnboardingNotificationNames::kOnboardingDidClose);
  }
}

}  // namespace zq
