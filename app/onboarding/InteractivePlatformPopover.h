#pragma once

#include <QImage>
#include <QWidget>

#include "app/onboarding/PracticeExample.h"

class QVBoxLayout;

namespace zq::platform {
class NotificationCenter;
class Scheduler;
}  // namespace zq::platform

namespace zq {

class OnboardingPracticeTextView;
class StyledButton;

// The mock application window of the practice step: a light 440 × 440 window with the example's
// icon and application name in its title bar, a body shaped like that application (a mail or
// document editor, or a chat with a received message and a reply box) whose text area is the
// practice editor, and Back / Next buttons. It keeps no state of its own: the step's panel owns
// the text, the example shown and the buttons' states, and listens to the signals.
//
// The widget is the window plus a margin for its shadows (kShadowMargin on each side);
// windowRect() is where the window is.
class InteractivePlatformPopover : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWindowSide = 440;
  static constexpr int kCornerRadius = 20;
  static constexpr int kTitleBarHeight = 64;
  static constexpr int kIconSide = 24;
  static constexpr int kAvatarSide = 40;
  static constexpr int kReplyBoxHeight = 64;
  static constexpr int kShadowMargin = 36;
  static constexpr qreal kDisabledBackOpacity = 0.5;
  static constexpr qreal kDisabledNextOpacity = 0.15;

  static const QString kChatAppName;        // "Microsoft Teams": the chat layout
  static const QString kMissingIconSymbol;  // "app.dashed"
  static const QString kProfileImage;       // "profile-orrin-80px"
  static const QString kSenderName;         // "Orrin K"
  static const QString kReceivedMessage;    // "Any updates on the project status?"

  InteractivePlatformPopover(platform::Scheduler& scheduler, platform::NotificationCenter& notifications,
                             QWidget* parent = nullptr);

  // Shows another example: title bar and body are rebuilt; the editor (and its text) stays.
  void setExample(const PracticeExample& example);
  const PracticeExample& example() const { return example_; }

  // The practice editor: bind its text with setText() and textEdited(), and ask for focus with
  // setFocusToken(); its selectionPresenceChanged() is the panel's selection callback.
  OnboardingPracticeTextView* editor() const { return editor_; }

  void setBackDisabled(bool disabled);
  void setBackHidden(bool hidden);
  void setNextDisabled(bool disabled);
  StyledButton* backButton() const { return back_; }
  StyledButton* nextButton() const { return next_; }

  QRect windowRect() const;
  QSize sizeHint() const override;
  // Whether the body is the chat layout, and how many header rows it shows (for tests).
  bool isChatLayout() const { return isChat_; }
  int headerRowCount() const { return headerRows_; }
  bool showsHeaderDivider() const { return headerDivider_; }
  // The icon in the title bar as drawn: the example's image, or the stand-in symbol.
  const QImage& titleIcon() const { return titleIcon_; }
  bool titleIconIsStandIn() const { return titleIconIsStandIn_; }

 Q_SIGNALS:
  void backPressed();
  void nextPressed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuildBody();
  QWidget* documentBody();
  QWidget* chatBody();
  void refreshButtonOpacity();

  PracticeExample example_;
  QWidget* window_ = nullptr;
  QVBoxLayout* windowLayout_ = nullptr;
  QWidget* titleBar_ = nullptr;
  QWidget* body_ = nullptr;
  OnboardingPracticeTextView* editor_ = nullptr;
  StyledButton* back_ = nullptr;
  StyledButton* next_ = nullptr;
  bool isChat_ = false;
  int headerRows_ = 0;
  bool headerDivider_ = false;
  QImage titleIcon_;
  bool titleIconIsStandIn_ = false;
  QImage shadow_;
};

}  // namespace zq
