#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "app/actionmenu/KeyboardShortcut.h"
#include "platform/desktop/InputMonitor.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

class HeldKeyTracker;
class InteractivePlatformPopover;
class OnboardingManager;

// Step four, "Try Your First Polish": three practice texts, each in a mock application, polished
// through the ordinary flow (select, the polish hot key, the review window, Apply). Per example
// the stage goes 0 nothing selected → 1 selected → 2 review showing → 3 applied, from the
// editor's selection and the pipeline's notifications; the stage and the example are published
// for the left pane. Until the review window shows, Ctrl shortcuts typed into the onboarding
// window do not reach the editor or menus, but Ctrl+A and the polish shortcut pass (from then on
// our own apply pastes with Ctrl+V); our other windows keep every key.
class RightStepFourPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr platform::Millis kFocusDelay{100};
  static constexpr int kAppliedStage = 3;
  static constexpr int kReviewStage = 2;
  static constexpr uint16_t kAKeyCode = 0;

  explicit RightStepFourPanel(OnboardingManager& manager, QWidget* parent = nullptr);
  ~RightStepFourPanel() override;

  int currentExampleIndex() const { return currentExampleIndex_; }
  int activeStageIndex() const { return activeStageIndex_; }
  const QString& searchText() const { return searchText_; }
  int focusToken() const { return focusToken_; }
  const HeldKeyTracker& keys() const { return *keys_; }
  InteractivePlatformPopover* popover() const { return popover_; }
  KeyboardShortcut practiceShortcut() const;

  void handleSelectionChange(bool hasSelection);
  void handleReviewDidAppear();
  void handleReviewDidDisappear();
  void handleApplyPerformed();
  void handleOverlayChange();
  void handleKeyEvent(const platform::KeyEvent& event);
  bool isShortcutEvent(const platform::KeyEvent& event) const;
  // The local monitor's answer: true swallows the event.
  bool filterLocalKeyEvent(const platform::KeyEvent& event);
  void goBack();
  void goNext();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void setStage(int stage);
  void publishStage();
  void moveToExample(int index);
  void scheduleFocus();
  void clearAndPostKeys();
  void refresh();

  OnboardingManager& manager_;
  std::unique_ptr<HeldKeyTracker> keys_;
  int currentExampleIndex_ = 0;
  QString searchText_;
  int activeStageIndex_ = 0;
  int focusToken_ = 0;
  platform::InputMonitor::Token localMonitor_;
  platform::InputMonitor::Token globalMonitor_;
  std::vector<platform::NotificationCenter::Token> observers_;
  QWidget* header_ = nullptr;
  InteractivePlatformPopover* popover_ = nullptr;
};

}  // namespace zq
