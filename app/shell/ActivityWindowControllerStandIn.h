#pragma once

#include "platform/foundation/NotificationCenter.h"

namespace zq {

// Stand-in for the activity window's controller until that window exists: keeps the window's
// visibility as a flag and posts the refresh that the real window answers.
class ActivityWindowControllerStandIn {
 public:
  static constexpr const char* kActivityWindowRefresh = "ActivityWindowRefresh";

  explicit ActivityWindowControllerStandIn(platform::NotificationCenter& notifications)
      : notifications_(notifications) {}

  void show(bool activate) {
    isVisible = true;
    lastShowActivated = activate;
    ++showCount;
    notifications_.post(QString::fromLatin1(kActivityWindowRefresh));
  }
  // Takes the window off screen; the controller stays.
  void orderOut() { isVisible = false; }

  bool hasWindow = true;
  bool isVisible = false;
  bool lastShowActivated = false;
  int showCount = 0;

 private:
  platform::NotificationCenter& notifications_;
};

}  // namespace zq
