#pragma once

#include "app/activity/ActivityNotificationNames.h"
#include "app/activity/ActivityWindowPresenter.h"
#include "platform/foundation/NotificationCenter.h"

namespace zq::shelltest {

// The activity window as the shell sees it: records its shows and posts the refresh a real show
// posts, without building the window.
class RecordingActivityWindow final : public ActivityWindowPresenter {
 public:
  explicit RecordingActivityWindow(platform::NotificationCenter& notifications) : notifications_(notifications) {}

  void show(bool activate) override {
    visible = true;
    lastShowActivated = activate;
    ++showCount;
    notifications_.post(ActivityNotificationNames::kActivityWindowRefresh);
  }
  void orderOut() override { visible = false; }
  bool isVisible() const override { return visible; }

  bool visible = false;
  bool lastShowActivated = false;
  int showCount = 0;

 private:
  platform::NotificationCenter& notifications_;
};

}  // namespace zq::shelltest
