#pragma once

#include <QString>
#include <QTimeZone>
#include <functional>
#include <memory>

#include "app/activity/ActivityEvents.h"
#include "app/activity/ActivityLoader.h"

namespace zq {

class LocalRewriteStore;
namespace platform {
class Scheduler;
class Preferences;
class NotificationCenter;
class Workspace;
class Pasteboard;
class ActivationPolicy;
class Panels;
}  // namespace platform

// Everything the activity window talks to. The composition root passes the shared services;
// tests pass fakes. Every pointer must outlive the window.
struct ActivityServices {
  platform::Scheduler* scheduler = nullptr;
  platform::Preferences* preferences = nullptr;
  platform::NotificationCenter* notifications = nullptr;
  platform::Workspace* workspace = nullptr;
  platform::Pasteboard* pasteboard = nullptr;
  platform::ActivationPolicy* activationPolicy = nullptr;
  // Rounded corners where no compositor draws translucent windows; null: none.
  platform::Panels* panels = nullptr;
  LocalRewriteStore* store = nullptr;
  ActivityEvents events;
  // The reload's worker side: installed applications, the catalogue, icons.
  std::function<std::unique_ptr<platform::DesktopEntries>()> makeDesktopEntries;
  ActivityModel::Section catalogueSection;
  ActivityModel::DrawIcon drawIcon;
  platform::SerialQueue::Mode workerMode = platform::SerialQueue::Mode::Threaded;
  // The privacy-policy page, shared with the status menu.
  QString privacyPolicyAddress;
  // Our own identifier: its page cannot open itself.
  QString mainBundleIdentifier;
  // Day groups and times follow this zone.
  QTimeZone timeZone = QTimeZone::systemTimeZone();
};

}  // namespace zq
