#pragma once

#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/actionmenu/FeedbackCategory.h"
#include "app/feedback/SendFeedbackWindowServices.h"
#include "platform/desktop/ActivationPolicy.h"

namespace zq {

class SendFeedbackPanel;
class SendFeedbackWindow;

// Shows the feedback form in its own window and sends what the person writes. While the window
// is open the application runs with the regular activation policy; closing it, in any way, sends
// "send_feedback_window_close_pressed", tells the creator and puts the policy back. Sending closes
// the window at once and posts the feedback in the background. Main thread only.
class SendFeedbackWindowController {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;
  static constexpr int kLevel = 101;  // above pop-up menus, recorded only
  static const QString kTitle;        // "Send Feedback"
  static const QString kCloseEvent;   // "send_feedback_window_close_pressed"

  SendFeedbackWindowController(FeedbackCategory initialCategory, std::function<void()> onWindowClose,
                               SendFeedbackWindowServices services);
  ~SendFeedbackWindowController();
  SendFeedbackWindowController(const SendFeedbackWindowController&) = delete;
  SendFeedbackWindowController& operator=(const SendFeedbackWindowController&) = delete;

  // Switches to the regular policy, then shows, centres, raises and activates the window.
  void show();
  // Closes the window as its close button does.
  void close();

  bool isShown() const;
  FeedbackCategory category() const;
  SendFeedbackWindow& window() const { return *window_; }
  SendFeedbackPanel& panel() const { return *panel_; }
  std::optional<platform::ActivationPolicy::Policy> previousActivationPolicy() const {
    return previousActivationPolicy_;
  }

  // Where a window of `size` goes (Qt's top-left space): centred in the visible frame of the screen
  // named `screenName`, else of the main screen; nothing without a screen.
  static std::optional<QRect> centredFrame(const platform::Screens& screens, const std::optional<QString>& screenName,
                                           QSize size);

 private:
  void windowWillClose();
  void centre();

  SendFeedbackWindowServices services_;
  std::function<void()> onWindowClose_;
  std::optional<platform::ActivationPolicy::Policy> previousActivationPolicy_;
  std::unique_ptr<SendFeedbackWindow> window_;
  SendFeedbackPanel* panel_ = nullptr;
  bool isOpen_ = false;
  std::shared_ptr<SendFeedbackWindowController*> self_;
};

}  // namespace zq
