#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/desktop/InputMonitor.h"
#include "platform/foundation/NotificationCenter.h"

class QLabel;
class QTextDocumentFragment;

namespace zq {

class HeldKeyTracker;
class KeyboardKeyCap;
class OnboardingManager;
class OnboardingReviewPopover;
class StyledButton;

// Step three, "Check Your Setup": four yes/no questions one after the other (the tray icon is
// visible, text can be highlighted, the polish shortcut reaches us, Apply changes the text) on a
// card under a progress header. "Yes" moves on whatever the person did; "No" asks for help (the
// spotlight on the tray icon at the first question, the feedback form after). At the shortcut
// question a keyboard corner lights Super, Shift and X while they are held. Each stage is
// published for the left pane. While the panel is on screen it follows key events; at the
// shortcut question X pressed in the onboarding window lights its cap instead of typing (keys of
// our other windows are left alone).
class RightStepThreePanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLastStage = 4;
  static constexpr int kShortcutStage = 2;
  static constexpr int kApplyStage = 3;
  static constexpr uint16_t kXKeyCode = 7;
  static const QStringList kStageTitles;
  static const QString kUncorrectedSample;
  static const QString kCorrectedSample;

  explicit RightStepThreePanel(OnboardingManager& manager, QWidget* parent = nullptr);
  ~RightStepThreePanel() override;

  // The question of a stage; the first one names the panel that holds the person's tray.
  static QString questionText(int stage, bool trayAtBottom = false);
  // The sample with its first non-blank line highlighted.
  static QTextDocumentFragment highlightedSampleText(bool corrected, const QColor& highlight);

  int activeStageIndex() const { return activeStageIndex_; }
  bool hasAppliedChanges() const { return hasAppliedChanges_; }
  void setHasAppliedChanges(bool applied);
  const HeldKeyTracker& keys() const { return *keys_; }
  bool hasEventMonitors() const { return localMonitor_ != nullptr || globalMonitor_ != nullptr; }

  void answerYes();
  void answerNo();
  void goBack();
  void handleKeyEvent(const platform::KeyEvent& event);
  bool shouldSwallowKeyEvent(const platform::KeyEvent& event) const;

  StyledButton* backButton() const { return back_; }
  StyledButton* noButton() const { return no_; }
  StyledButton* yesButton() const { return yes_; }
  QLabel* questionLabel() const { return question_; }
  QWidget* stageContent() const { return stageContent_; }
  OnboardingReviewPopover* reviewPopover() const { return popover_; }
  // The keyboard's caps in row order (Shift, Z, X, C, Ctrl, Fn, Super, Alt, space); empty away
  // from the shortcut stage.
  const QList<KeyboardKeyCap*>& keyCaps() const { return caps_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Where the person's tray is, as the shell tells it (top when it cannot).
  bool isTrayAtBottom() const;
  void publishStage();
  void installEventMonitors();
  void removeEventMonitors();
  void rebuild();
  QWidget* buildKeyboard();
  QWidget* buildSampleText();
  void refreshCaps();

  OnboardingManager& manager_;
  std::unique_ptr<HeldKeyTracker> keys_;
  int activeStageIndex_ = 0;
  bool hasAppliedChanges_ = false;
  platform::InputMonitor::Token localMonitor_;
  platform::InputMonitor::Token globalMonitor_;
  std::vector<platform::NotificationCenter::Token> observers_;

  QWidget* header_ = nullptr;
  QWidget* card_ = nullptr;
  QLabel* question_ = nullptr;
  QWidget* stageArea_ = nullptr;
  QWidget* stageContent_ = nullptr;
  OnboardingReviewPopover* popover_ = nullptr;
  StyledButton* back_ = nullptr;
  StyledButton* no_ = nullptr;
  StyledButton* yes_ = nullptr;
  QList<KeyboardKeyCap*> caps_;
  QList<QString> capLabels_;
  QList<int> capRules_;
};

}  // namespace zq
