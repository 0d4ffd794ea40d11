#pragma once

#include <functional>

#include "app/actionmenu/FeedbackCategory.h"

namespace zq {

// Stand-in for the send-feedback window until the form exists: keeps the category and the close
// callback, shows nothing.
class SendFeedbackWindowControllerStandIn {
 public:
  SendFeedbackWindowControllerStandIn(FeedbackCategory category, std::function<void()> onClose)
      : category(category), onClose_(std::move(onClose)) {}

  void show() { isShown = true; }
  // What the window does when it goes away.
  void close() {
    isShown = false;
    if (onClose_) onClose_();
  }

  FeedbackCategory category;
  bool isShown = false;

 private:
  std::function<void()> onClose_;
};

}  // namespace zq
