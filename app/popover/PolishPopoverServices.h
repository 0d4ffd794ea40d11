#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "app/accessibility/CapturedText.h"
#include "app/backend/UsageEventReporter.h"

namespace zq::ax {
class System;
}
namespace zq::platform {
class Scheduler;
class Preferences;
class Workspace;
class Screens;
class Panels;
class InputMonitor;
class KeyboardSynth;
}  // namespace zq::platform

namespace zq {

class HotkeyConfigurationService;

// What the polish button needs from the rest of the program. The composition root wires the
// shared services; tests wire fakes. A missing function answers false or nothing and does nothing.
struct PolishPopoverServices {
  platform::Scheduler* scheduler = nullptr;
  platform::Preferences* preferences = nullptr;
  platform::Workspace* workspace = nullptr;
  platform::Screens* screens = nullptr;
  platform::Panels* panels = nullptr;
  platform::InputMonitor* inputMonitor = nullptr;
  // Only asked which copy chord the application in front takes.
  platform::KeyboardSynth* keyboard = nullptr;
  ax::System* accessibility = nullptr;
  // The bindings whose polish shortcut the main button's hover help shows (asked when the bar is
  // built, so the shared configuration is made only then); missing or null: the default binding.
  std::function<HotkeyConfigurationService*()> hotkeyConfiguration;
  // This application's own identifier, to stay away while it is in front.
  QString mainBundleIdentifier;

  // The rewrite pipeline and the windows whose presence keeps the button away.
  std::function<bool()> isRewriteInProgress;
  std::function<bool()> isReviewWindowVisible;
  std::function<bool()> isOnboardingActive;
  // A capture is running and its host was classified hostile.
  std::function<bool()> isHostileCaptureInProgress;
  // The selection by accessibility reads only, and by a copy through the clipboard (restoring
  // the person's clipboard).
  std::function<std::optional<CapturedText>()> captureSelectionAXOnly;
  std::function<std::optional<CapturedText>()> captureSelectionByClipboard;
  std::function<void(bool autoReplace, bool allowClipboard, bool forceClipboard, bool useExistingClipboard)>
      triggerRewrite;

  // Usage events, attributed to the application in front.
  UsageEventReporter::TrackEvent trackEvent;
  UsageEventReporter::ResolveBundleID resolvedBundleID;
  UsageEventReporter::DisplayName bundleDisplayName;
};

}  // namespace zq
