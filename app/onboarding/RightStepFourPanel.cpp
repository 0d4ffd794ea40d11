/*
 * Runs the practice step: a fixed 600 × 600 panel holding a mock-application popover with the
 * practice editor, and a progress header above it. A stage index moves forward through
 * notifications from the rewrite and overlay code and through editor selection changes. Each stage
 * change is published to the manager and the notification center, and then `refresh` rebuilds the
 * header and the Back and Next states. A `HeldKeyTracker` follows the practice shortcut's keys. It
 * is fed by local and global key monitors that are installed on show and dropped on hide. Back and
 * Next switch examples and reset the stage to 0.
 */
#include "app/onboarding/RightStepFourPanel.h"

#include <QHBoxLayout>
#include <QPointer>

#include "app/actionmenu/ActionMenuHotkeyBinder.h"
#include "app/actionmenu/ActionMenuNotificationNames.h"
#include "app/actionmenu/HotkeyConfigurationService.h"
#include "app/onboarding/HeldKeyTracker.h"
#include "app/onboarding/InteractivePlatformPopover.h"
#include "app/onboarding/OnboardingManager.h"
#include "app/onboarding/OnboardingNotificationNames.h"
#include "app/onboarding/OnboardingPracticeTextView.h"
#include "app/onboarding/PracticeExample.h"
#include "app/onboarding/ProgressStageView.h"
#include "app/rewrite/OverlayEngine.h"
#include "app/rewrite/RewriteController.h"

namespace zq {

namespace {

constexpr int kSide = 600;
constexpr int kSideInset = 80;
constexpr int kHeaderTop = 20;
constexpr int kHeaderWidth = 440;
constexpr int kHeaderHeight = 16;
constexpr int kPopoverTop = 32;
// Shortcut matching compares only the upper sixteen bits of the modifier flags, so bits outside
// the mask never affect a match.
constexpr uint64_t kModifierBits = 0xFFFF0000;

}  // namespace

RightStepFourPanel::RightStepFourPanel(OnboardingManager& manager, QWidget* parent)
    : QWidget(parent), manager_(manager), searchText_(practiceExamples().first().message) {
  setObjectName(QStringLiteral("rightStepFourPanel"));
  setFixedSize(kSide, kSide);
  const KeyboardShortcut shortcut = practiceShortcut();
  // The tracker follows the shortcut's key code under its upper-cased display name.
  keys_ = std::make_unique<HeldKeyTracker>(*manager.services().notifications, manager.services().keyboard,
                                           uint16_t(shortcut.keyCode), shortcut.keyDisplayName().toUpper());
  platform::NotificationCenter& center = *manager.services().notifications;
  // Binds a notification name to a member handler. The observer tokens are kept in `observers_`
  // for the panel's lifetime.
  const auto observe = [&](const QString& name, void (RightStepFourPanel::*handler)()) {
    observers_.push_back(
        center.addObserver(name, [this, handler](const platform::Notification&) { (this->*handler)(); }));
  };
  observe(RewriteController::kPracticeApplyPerformed, &RightStepFourPanel::handleApplyPerformed);
  observe(OverlayEngine::kPracticeReviewDidAppear, &RightStepFourPanel::handleReviewDidAppear);
  observe(OverlayEngine::kPracticeReviewDidDisappear, &RightStepFourPanel::handleReviewDidDisappear);
  observe(ActionMenuNotificationNames::kPracticeOverlayWillShow, &RightStepFourPanel::handleOverlayChange);
  observe(ActionMenuNotificationNames::kPracticeOverlayDidHide, &RightStepFourPanel::handleOverlayChange);
  observers_.push_back(center.addObserver(
      ActionMenuHotkeyBinder::kOnboardingShortcutHotkeyCaptured, [this](const platform::Notification&) {
        const QStringList caps = modifierKeyCapSymbols(practiceShortcut().modifiers);
        // The captured hotkey's modifiers are handed over as a set of key-cap symbols.
        keys_->handleHotkeyCaptured(QSet<QString>(caps.begin(), caps.end()));
      }));
  observers_.push_back(center.addObserver(ActionMenuHotkeyBinder::kOnboardingShortcutHotkeyReleased,
                                          [this](const platform::Notification&) { keys_->handleHotkeyReleased(); }));

  // A rebinding while the step is open: the new chord's key is the one followed from now on.
  connect(&manager.hotkeyConfiguration(), &HotkeyConfigurationService::shortcutsChanged, this, [this] {
    const KeyboardShortcut changed = practiceShortcut();
    keys_->setKey(uint16_t(changed.keyCode), changed.keyDisplayName().toUpper());
    // Clearing drops the keys that were held for the old chord.
    keys_->clear();
  });

  popover_ = new InteractivePlatformPopover(*manager.services().scheduler, center, this);
  popover_->setExample(practiceExamples().at(currentExampleIndex_));
  popover_->editor()->setText(searchText_);
  const QSize size = popover_->sizeHint();
  const int areaTop = kPopoverTop;
  // Centres the popover below the top band: for a height of 400, y = 32 + (600 − 32 − 400) / 2 =
  // 116.
  popover_->setGeometry((kSide - size.width()) / 2, areaTop + (kSide - areaTop - size.height()) / 2, size.width(),
                        size.height());
  connect(popover_->editor(), &OnboardingPracticeTextView::textEdited, this,
          [this](const QString& text) { searchText_ = text; });
  connect(popover_->editor(), &OnboardingPracticeTextView::selectionPresenceChanged, this,
          &RightStepFourPanel::handleSelectionChange);
  connect(popover_, &InteractivePlatformPopover::backPressed, this, &RightStepFourPanel::goBack);
  connect(popover_, &InteractivePlatformPopover::nextPressed, this, &RightStepFourPanel::goNext);
  refresh();
}

RightStepFourPanel::~RightStepFourPanel() = default;

KeyboardShortcut RightStepFourPanel::practiceShortcut() const { return manager_.polishShortcut(); }

void RightStepFourPanel::publishStage() {
  // The manager and the notification's observers both receive the same stage and example index.
  manager_.setCurrentStage(activeStageIndex_);
  manager_.setCurrentExampleIndex(currentExampleIndex_);
  manager_.services().notifications->post(OnboardingNotificationNames::kOnboardingStageDidChange, {},
                                          QVariantMap{{QStringLiteral("stage"), activeStageIndex_},
                                                      {QStringLiteral("exampleIndex"), currentExampleIndex_}});
}

void RightStepFourPanel::setStage(int stage) {
  activeStageIndex_ = stage;
  publishStage();
  refresh();
}

void RightStepFourPanel::handleSelectionChange(bool hasSelection) {
  // Acts only in stages 0 and 1; later stages ignore selection changes.
  if (activeStageIndex_ > 1) return;
  const int target = hasSelection ? 1 : 0;
  const QStringList required = shortcutKeyCapLabels(practiceShortcut());
  bool holding = true;
  // True only when every required key cap is held. An empty list counts as held.
  for (const QString& key : required) holding = holding && keys_->pressedKeys().contains(key);
  // The selection goes away as the polish starts: that must not undo the stage.
  if (target != activeStageIndex_ && (hasSelection || !holding)) setStage(target);
}

void RightStepFourPanel::handleReviewDidAppear() {
  // Only moves forward, so a late appearance never undoes the applied stage.
  if (activeStageIndex_ < kReviewStage) setStage(kReviewStage);
  keys_->syncHeldKeys();
}

void RightStepFourPanel::handleApplyPerformed() {
  if (activeStageIndex_ < kAppliedStage) setStage(kAppliedStage);
  clearAndPostKeys();
}

void RightStepFourPanel::handleReviewDidDisappear() {
  // Past review, the review closing only resets the keys. At the review stage it drops back to
  // stage 1.
  if (activeStageIndex_ > kReviewStage) {
    clearAndPostKeys();
    return;
  }
  if (activeStageIndex_ == kReviewStage) setStage(1);
  keys_->syncHeldKeys();
}

void RightStepFourPanel::handleOverlayChange() {
  if (activeStageIndex_ > kReviewStage) {
    clearAndPostKeys();
  } else {
    keys_->syncHeldKeys();
  }
}

void RightStepFourPanel::clearAndPostKeys() {
  keys_->clear();
  keys_->postPressedKeys();
}

void RightStepFourPanel::handleKeyEvent(const platform::KeyEvent& event) { keys_->handleKeyEvent(event); }

bool RightStepFourPanel::isShortcutEvent(const platform::KeyEvent& event) const {
  const KeyboardShortcut shortcut = practiceShortcut();
  // Matches a key-down whose masked modifiers and key code equal the practice shortcut's.
  return event.kind == platform::KeyEvent::Kind::down &&
         (event.modifierFlags & kModifierBits) == (shortcut.modifiers & kModifierBits) &&
         event.keyCode == shortcut.keyCode;
}

bool RightStepFourPanel::filterLocalKeyEvent(const platform::KeyEvent& event) {
  handleKeyEvent(event);
  // From the review stage on, Ctrl+V is how our own apply writes the rewrite into the practice
  // editor (a synthetic paste): the filter holds only while the person selects and polishes.
  if (event.kind != platform::KeyEvent::Kind::down || activeStageIndex_ >= kReviewStage) return false;
  // Only Control chords are considered.
  if (!(event.modifierFlags & KeyboardShortcut::kControl)) return false;
  // Only what is typed into the onboarding window: our other windows keep their shortcuts.
  const QWidget* top = window();
  if (!event.window || !top || event.window != top->windowHandle()) return false;
  // `kAKeyCode` with Control alone is let through.
  if ((event.modifierFlags & kModifierBits) == KeyboardShortcut::kControl && event.keyCode == kAKeyCode) return false;
  // True for the other Control chords typed into this window, except the practice shortcut itself.
  return !isShortcutEvent(event);
}

void RightStepFourPanel::goBack() {
  // There is no earlier example before index 0.
  if (currentExampleIndex_ < 1) return;
  moveToExample(currentExampleIndex_ - 1);
}

void RightStepFourPanel::goNext() {
  // The last example has no next one.
  if (currentExampleIndex_ >= practiceExamples().size() - 1) return;
  moveToExample(currentExampleIndex_ + 1);
}

void RightStepFourPanel::moveToExample(int index) {
  currentExampleIndex_ = index;
  searchText_ = practiceExamples().at(index).message;
  // A new example starts over at stage 0 with no keys held. Publishing and refreshing come last,
  // after the popover shows the new text.
  activeStageIndex_ = 0;
  popover_->setExample(practiceExamples().at(index));
  popover_->editor()->setText(searchText_);
  clearAndPostKeys();
  scheduleFocus();
  publishStage();
  refresh();
}

void RightStepFourPanel::scheduleFocus() {
  manager_.services().scheduler->after(kFocusDelay, [panel = QPointer<RightStepFourPanel>(this)] {
    // The panel may have gone with its step by then.
    if (!panel) return;
    // A new token each time, so the editor sees a changed value and takes the focus again.
    panel->focusToken_ += 1;
    panel->popover_->editor()->setFocusToken(panel->focusToken_);
  });
}

void RightStepFourPanel::refresh() {
  const int last = practiceExamples().size() - 1;
  popover_->setBackDisabled(currentExampleIndex_ == 0);
  // On the last example, Back disappears once that example is past review.
  popover_->setBackHidden(currentExampleIndex_ == last && activeStageIndex_ > kReviewStage);
  // Next stays disabled on the last example, and until the current one reaches the applied stage.
  popover_->setNextDisabled(currentExampleIndex_ == last || activeStageIndex_ < kAppliedStage);

  // The header is rebuilt from scratch on every refresh, replacing the old one.
  delete header_;
  header_ = new QWidget(this);
  // The header sits at y = 20 − 4 = 16, 440 by 16 pixels.
  header_->setGeometry(kSideInset, kHeaderTop - 4, kHeaderWidth, kHeaderHeight);
  QStringList labels;
  auto* stages = new QHBoxLayout(header_);
  stages->setContentsMargins(0, 0, 0, 0);
  stages->setSpacing(0);
  for (int i = 0; i <= last; ++i) {
    const PracticeExample& example = practiceExamples().at(i);
    labels << example.progressLabel;
    // A stage counts as done if it comes before the current example, or is the current one past
    // review. Every stage but the last gets a divider.
    stages->addWidget(new ProgressStageView(
        example.progressLabel, i == currentExampleIndex_,
        i < currentExampleIndex_ || (i == currentExampleIndex_ && activeStageIndex_ > kReviewStage), i != last,
        kHeaderHeight, 10));
  }
  header_->setAccessibleName(QStringLiteral("Progress"));
  header_->setAccessibleDescription(labels.join(QStringLiteral(", ")));
  header_->show();
}

void RightStepFourPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  clearAndPostKeys();
  platform::InputMonitor* monitor = manager_.services().inputMonitor;
  QPointer<RightStepFourPanel> self(this);
  // Each monitor is installed only once, so showing the panel again keeps the existing ones.
  if (monitor && !localMonitor_) {
    localMonitor_ = monitor->addLocalKeyEventMonitor(
        [self](const platform::KeyEvent& event) { return self && self->filterLocalKeyEvent(event); });
  }
  if (monitor && !globalMonitor_) {
    platform::Scheduler* scheduler = manager_.services().scheduler;
    globalMonitor_ = monitor->addGlobalKeyEventMonitor([self, scheduler](const platform::KeyEvent& event) {
      // Global key events are passed to the main thread through the scheduler, and the panel is
      // checked again there.
      scheduler->async([self, event] {
        if (self) self->handleKeyEvent(event);
      });
    });
  }
  // Every show schedules the editor focus and republishes the current stage.
  scheduleFocus();
  publishStage();
}

void RightStepFourPanel::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  clearAndPostKeys();
  // Resetting both handles on hide lets the next show install the monitors again.
  localMonitor_.reset();
  globalMonitor_.reset();
}

}  // namespace zq
