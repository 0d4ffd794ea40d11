/*
 * Points a Platform at these fakes and installs it, remembering any earlier Platform so the
 * destructor reinstalls it.
 */
#include "platform/testing/TestPlatform.h"

namespace zq::platform::testing {

TestPlatform::TestPlatform() {
  platform.scheduler = &scheduler;
  platform.preferences = &preferences;
  platform.notifications = &notifications;
  previous_ = Platform::isInstalled() ? &Platform::current() : nullptr;
  Platform::install(&platform);
}

TestPlatform::~TestPlatform() { Platform::install(previous_); }

}  // namespace zq::platform::testing
