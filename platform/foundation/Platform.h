#pragma once

namespace zq::platform {

class Scheduler;
class Preferences;
class NotificationCenter;

// The ports the application's shared services are built on. The composition root (the
// application's main, or a test fixture) fills it and installs it before any shared instance is
// first used; services receive the ports they need by reference.
struct Platform {
  Scheduler* scheduler = nullptr;
  Preferences* preferences = nullptr;
  NotificationCenter* notifications = nullptr;

  static Platform& current();  // aborts with a clear message when nothing was installed
  static void install(Platform* platform);
  static bool isInstalled();
};

}  // namespace zq::platform
