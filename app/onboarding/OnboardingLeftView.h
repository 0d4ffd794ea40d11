#pragma once

#include <QList>
#include <QSet>
#include <QWidget>
#include <vector>

#include "app/onboarding/OnboardingGate.h"
#include "app/onboarding/OnboardingStep.h"
#include "app/onboarding/OnboardingStepBinding.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"

class QLabel;
class QVBoxLayout;

namespace zq {

class OnboardingManager;
class OnboardingStepRow;
class StyledButton;

// The left pane: the step's title and text, Back and Continue with their gating, and "Step N of
// 5". Step two adds "Open Settings" and watches the accessibility permission every 0.5 s while it
// shows; step four replaces the text by the three walkthrough rows, whose key caps light up while
// the polish shortcut is held. Progress comes from the step panels by notification. The manager
// makes a new pane on every step change.
class OnboardingLeftView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 300;
  static constexpr int kHeight = 600;
  static constexpr int kHorizontalPadding = 20;
  static constexpr int kTitleFontSize = 22;
  static constexpr int kBodyFontSize = 13;
  static constexpr int kCounterFontSize = 12;
  static constexpr int kStatusFontSize = 11;
  static constexpr int kNavigationBarHeight = 68;
  static constexpr int kNavigationBottomPadding = 10;
  static constexpr int kNavigationSpacing = 10;
  static constexpr int kPermissionTopPadding = 16;
  static constexpr int kPermissionSpacing = 6;
  static constexpr int kBelowContentSpacer = 25;
  static constexpr platform::Millis kPermissionPollInterval{500};
  static const QString kOpenSettingsTitle;     // "Open Settings"
  static const QString kPermissionGranted;     // "Accessibility is set up correctly."
  static const QString kContinueEvents[4];     // "onboarding_window_step_N_continue_pressed", steps 1…4
  static const QString kContinueButtonReason;  // "onboardingContinueButton"

  OnboardingLeftView(OnboardingManager& manager, QList<OnboardingStep> steps, OnboardingStepBinding currentStep,
                     QWidget* parent = nullptr);
  ~OnboardingLeftView() override;

  int displayedStep() const;
  OnboardingGate gate() const;
  bool hasAccessibilityPermission() const { return hasAccessibilityPermission_; }
  int currentWalkthroughStage() const { return currentWalkthroughStage_; }
  int currentExampleIndex() const { return currentExampleIndex_; }
  const QSet<QString>& pressedKeys() const { return pressedKeys_; }

  void backPressed();
  void continuePressed();
  void openSettingsPressed();
  // Return or Enter: the prominent button of the moment, if any.
  void performDefaultAction();

  StyledButton* backButton() const { return back_; }
  StyledButton* continueButton() const { return continue_; }
  StyledButton* settingsButton() const { return settings_; }
  QLabel* statusLabel() const { return status_; }
  QLabel* counterLabel() const { return counter_; }
  const QList<OnboardingStepRow*>& walkthroughRows() const { return rows_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  const OnboardingStep& shownStep() const;
  void buildContent(QVBoxLayout* column);
  void refresh();
  void pollAccessibilityPermission();
  // The shortcuts changed: the texts and the walkthrough's shortcut row show the new chord.
  void handleShortcutsChanged();
  OnboardingStepRow* makeShortcutRow() const;

  OnboardingManager& manager_;
  QList<OnboardingStep> steps_;
  OnboardingStepBinding currentStep_;
  bool hasAccessibilityPermission_ = false;
  int currentWalkthroughStage_ = 0;
  int currentExampleIndex_ = 0;
  QSet<QString> pressedKeys_;

  QWidget* navigation_ = nullptr;
  StyledButton* back_ = nullptr;
  StyledButton* continue_ = nullptr;
  StyledButton* settings_ = nullptr;
  QLabel* status_ = nullptr;
  QWidget* statusCheck_ = nullptr;
  QLabel* counter_ = nullptr;
  QList<OnboardingStepRow*> rows_;
  QVBoxLayout* rowsLayout_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* body_ = nullptr;
  platform::WorkItemRef poll_;
  std::vector<platform::NotificationCenter::Token> observers_;
};

}  // namespace zq
