#pragma once

#include <functional>

#include "app/backend/UsageEventReporter.h"
#include "app/onboarding/LaunchTile.h"

namespace zq::platform {
class Preferences;
class Scheduler;
class Workspace;
}  // namespace zq::platform

namespace zq {

// The action behind every launch tile: opens the tile's application or web editor so the person
// can try the polish there, and on success ends onboarding ("hasSeenOnboarding" set, onboarding
// closed through the function it is given). A successful application launch also counts one use
// of that application. Failures are silent: the step stays as it was.
class LaunchTileLauncher {
 public:
  static const QString kEventName;             // "onboarding_window_try_in_app_pressed"
  static const QString kHasSeenOnboardingKey;  // "hasSeenOnboarding"
  static const QString kHostName;              // "Zenquill": the event is about our own window

  struct Dependencies {
    platform::Workspace* workspace = nullptr;
    platform::Preferences* preferences = nullptr;
    platform::Scheduler* scheduler = nullptr;
    UsageEventReporter::TrackEvent trackEvent;  // none: no event
    std::function<void()> closeOnboarding;      // the onboarding manager's close; harmless twice
  };

  explicit LaunchTileLauncher(Dependencies dependencies);

  // Main thread. Sends the usage event first, whatever happens next. A web tile opens in the
  // default browser and, when that works, ends onboarding at once. An application tile starts
  // from its desktop file; when it starts, its use is counted (here, on the main thread, so two
  // launches close together both count) and onboarding ends on the next turn of the main loop,
  // after the tile's own click has been handled.
  void tryInApp(const LaunchTile& tile);

 private:
  void finishOnboarding();

  Dependencies deps_;
};

}  // namespace zq
