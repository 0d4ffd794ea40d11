#pragma once

#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Platform.h"
#include "platform/foundation/Preferences.h"
#include "platform/testing/ManualScheduler.h"

namespace zq::platform::testing {

// A complete Platform of fakes on virtual time, installed for the lifetime of this object.
class TestPlatform {
 public:
  TestPlatform();
  ~TestPlatform();
  TestPlatform(const TestPlatform&) = delete;
  TestPlatform& operator=(const TestPlatform&) = delete;

  ManualScheduler scheduler;
  Preferences preferences;  // in memory
  NotificationCenter notifications{scheduler};
  Platform platform;

 private:
  Platform* previous_ = nullptr;
};

}  // namespace zq::platform::testing
