/*
 * Builds the fakes and recorders that an AppDelegate is built against in the shell tests.
 * ShellFixture owns every fake on virtual time, and services() wires pointers to them, plus
 * lambdas capturing this, into an AppDelegateServices. The fixture must therefore outlive any
 * delegate made from it and must not be copied or moved while one exists. Calls into neighbouring
 * services are appended as text to calls, while events, usage records, overlays and quits go to
 * their own members. Free helpers count settings window shows, build running applications and
 * recover the recorded activity window.
 */
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "app/actionmenu/HotkeyConfigurationService.h"
#include "app/onboarding/OnboardingControl.h"
#include "app/popover/PolishPopoverControl.h"
#include "app/preferences/BundleIDConfigurationService.h"
#include "app/rewrite/UndoManagerService.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/FocusLogger.h"
#include "platform/testing/FakeActivationPolicy.h"
#include "platform/testing/FakeAttentionRequest.h"
#include "platform/testing/FakeHotKeyBackend.h"
#include "platform/testing/FakeInputMonitor.h"
#include "platform/testing/FakePanels.h"
#include "platform/testing/FakePasteboard.h"
#include "platform/testing/FakePointer.h"
#include "platform/testing/FakeScreens.h"
#include "platform/testing/FakeStatusItem.h"
#include "platform/testing/FakeWorkspace.h"
#include "platform/testing/TestPlatform.h"
#include "tests/app/shell/RecordingActivityWindow.h"
#include "tests/support/StdoutCapture.h"

namespace zq::shelltest {

// Records what the delegate asks of the polish button's watcher.
struct RecordingPolishPopover final : PolishPopoverControl {
  // Only the last interval is kept; startCount separates repeated starts from a single one.
  void start(platform::Millis interval) override {
    startedInterval = interval;
    ++startCount;
  }
  void clearSnooze() override { ++clearSnoozeCount; }

  std::optional<platform::Millis> startedInterval;
  int startCount = 0;
  int clearSnoozeCount = 0;
};

// Records what the delegate asks of onboarding; the test sets where onboarding stands.
struct RecordingOnboarding final : OnboardingControl {
  // The completion callback is dropped, so onboarding never reports finishing by itself; only the
  // step and the count are kept.
  void show(int step, std::function<void()>) override {
    currentStepValue = step;
    ++showCount;
  }
  void refocus() override { ++refocusCount; }
  void close() override { ++closeCount; }
  bool isActive() const override { return active; }
  std::optional<int> currentStep() const override { return currentStepValue; }
  int currentStage() const override { return stage; }
  // Always 0, whatever the step or stage.
  int currentExampleIndex() const override { return 0; }

  // Set by tests to say where onboarding stands; the overrides above only read these.
  bool active = false;
  std::optional<int> currentStepValue;
  int stage = 0;
  int showCount = 0;
  int refocusCount = 0;
  int closeCount = 0;
};

// Handed to the delegate as its own process id and bundle identifier, so tests can use app() to
// build a running application that looks like the app itself.
inline constexpr qint64 kOwnPid = 4242;
inline const QString kOwnBundleID = QStringLiteral("ai.zenquill.mac");

// Everything an AppDelegate talks to, as fakes on virtual time; each call into a neighbouring
// service is recorded as one line in `calls`.
struct ShellFixture {
  // One trackEvent call, with its arguments copied as given.
  struct Event {
    QString name;
    QMap<QString, QString> properties;
    std::optional<QString> hostBundleId;
    std::optional<QString> hostName;
  };

  // Supplies the scheduler, preferences and notification center that the delegate and the bundle
  // configuration share; the scheduler only moves when a test advances it or runs it.
  platform::testing::TestPlatform platform;
  platform::testing::FakeWorkspace workspace;
  platform::testing::FakeHotKeyBackend hotKeys;
  platform::testing::FakeAttentionRequest attention;
  platform::testing::FakeStatusItem statusItem;
  platform::testing::FakePasteboard pasteboard;
  // The send-feedback window's ports.
  platform::testing::FakeScreens screens;
  platform::testing::FakePanels panels;
  platform::testing::FakeInputMonitor inputMonitor;
  platform::testing::FakePointer pointer;
  UndoManagerService undo;
  // Shared, because the delegate holds the same object through its services while the test
  // inspects its counters.
  std::shared_ptr<RecordingPolishPopover> polishPopover = std::make_shared<RecordingPolishPopover>();
  std::shared_ptr<RecordingOnboarding> onboarding = std::make_shared<RecordingOnboarding>();
  // Made on first use, so a test can store bindings before.
  std::unique_ptr<HotkeyConfigurationService> hotkeyConfiguration;
  // What the settings windows edit and switch: a configuration file in a folder of the test's own.
  QTemporaryDir configurationFolder;
  std::unique_ptr<BundleIDConfigurationService> bundleConfiguration;
  platform::testing::FakeActivationPolicy activationPolicy;
  // In call order, one formatted line per call, so tests can compare whole sequences.
  QStringList calls;
  std::vector<Event> events;
  std::vector<std::pair<QString, std::optional<QString>>> recordedUsage;
  size_t configurationCount = 0;
  int quitCount = 0;
  bool visibleWindows = false;
  bool reviewWindowVisible = false;
  // Empty by default, which sends the delegate down the abort path unless another anchor source
  // answers.
  std::optional<StatusItemAnchor> anchor;
  struct MenuBarFocus {
    platform::ScreenInfo screen;
    QRectF rect;
    double duration = 0;
  };
  std::vector<MenuBarFocus> menuBarFocusShown;
  // When unset, flushing usage events completes at once.
  std::function<QCoro::Task<void>()> flush;
  // workspace is declared above, so it is built before this logger that uses it; each reported id
  // and name is appended to recordedUsage.
  FocusLogger focusLogger{workspace, [this](const QString& id, const std::optional<QString>& name) {
                            recordedUsage.emplace_back(id, name);
                          }};

  // May be called more than once. Each call builds a new struct, but the two configuration
  // services are created on the first call and then reused, so every delegate from one fixture
  // shares them.
  AppDelegateServices services() {
    AppDelegateServices s;
    s.scheduler = &platform.scheduler;
    s.preferences = &platform.preferences;
    s.notifications = &platform.notifications;
    s.workspace = &workspace;
    s.focusLogger = &focusLogger;
    s.hotKeyBackend = &hotKeys;
    s.screens = &screens;
    s.panels = &panels;
    s.attentionRequest = &attention;
    s.statusMenu.statusItem = &statusItem;
    s.statusMenu.productSiteAddress = siteAddress;
    s.statusMenu.isTelemetryEnabled = [this] { return telemetryEnabled; };
    s.statusMenu.orderedTraits = [this] { return traits; };
    s.statusMenu.desiredTraitIDs = [this] { return desiredTraits; };
    s.statusMenu.shareDestinations = [this] { return destinations; };
    s.pasteboard = &pasteboard;
    s.sendFeedbackWindow.scheduler = &platform.scheduler;
    s.sendFeedbackWindow.screens = &screens;
    s.sendFeedbackWindow.panels = &panels;
    s.sendFeedbackWindow.inputMonitor = &inputMonitor;
    s.sendFeedbackWindow.workspace = &workspace;
    s.undoManagerService = &undo;
    s.polishPopover = polishPopover;
    s.onboarding = onboarding;
    s.privacyPolicyAddress = privacyAddress;
    s.termsAddress = termsAddress;
    s.toggleDesiredWritingTrait = [this](const QString& id) {
      calls << QStringLiteral("toggleTrait ") + id;
      // erase returns the number removed, so an id that was absent is inserted: "a" missing
      // becomes present, and a second toggle removes it again.
      if (!desiredTraits.erase(id)) desiredTraits.insert(id);
    };
    s.setLocalTelemetryReportingEnabled = [this](bool enabled, const std::optional<QString>& hostBundleId,
                                                 const std::optional<QString>& hostName) {
      // For example, enabling with no host gives "setTelemetry 1 - -".
      calls << QStringLiteral("setTelemetry %1 %2 %3")
                   .arg(int(enabled))
                   .arg(hostBundleId.value_or(QStringLiteral("-")), hostName.value_or(QStringLiteral("-")));
      // The call is recorded either way; only the setting itself is gated.
      if (telemetryChangeAllowed) telemetryEnabled = enabled;
    };
    s.debugDumpFocusedElement = [this] { calls << QStringLiteral("debugDump"); };
    // Created lazily from the preferences, so bindings a test stored before its first services()
    // call are read in.
    if (!hotkeyConfiguration) hotkeyConfiguration = std::make_unique<HotkeyConfigurationService>(platform.preferences);
    s.hotkeyConfiguration = hotkeyConfiguration.get();
    if (!bundleConfiguration) {
      // The file path lies in the fixture's temporary folder, so every fixture starts with its own
      // configuration file.
      bundleConfiguration = std::make_unique<BundleIDConfigurationService>(
          platform.scheduler, platform.notifications, platform.preferences,
          configurationFolder.filePath(BundleIDConfigurationService::kConfigFileName));
    }
    s.bundleIDConfiguration = bundleConfiguration.get();
    s.activationPolicy = &activationPolicy;
    s.mainBundleIdentifier = kOwnBundleID;
    s.processIdentifier = kOwnPid;
    s.prepareSharedServices = [this] { calls << QStringLiteral("prepare"); };
    s.configurationCount = [this] { return configurationCount; };
    s.migrateHardcodedStrategies = [this] { calls << QStringLiteral("migrate"); };
    s.setActiveBundleID = [this](const QString& id) { calls << QStringLiteral("setActive ") + id; };
    s.resolvedBundleID = [this]() -> std::optional<QString> {
      // Recorded on every lookup, so tests can count how often the bundle is resolved.
      calls << QStringLiteral("resolve");
      return resolved;
    };
    // For example, "x" is shown as "Name of x".
    s.bundleDisplayName = [](const QString& id) { return QStringLiteral("Name of ") + id; };
    s.applyTraitStates = [this](const QString& id) { calls << QStringLiteral("traits ") + id; };
    s.applyProfession = [this](const QString& id) { calls << QStringLiteral("profession ") + id; };
    s.refreshProfessionsCatalog = [this] { calls << QStringLiteral("refresh"); };
    s.trackEvent = [this](const QString& name, const QMap<QString, QString>& properties,
                          const std::optional<QString>& hostBundleId, const std::optional<QString>& hostName) {
      events.push_back({name, properties, hostBundleId, hostName});
    };
    s.flushUsageEvents = [this]() -> QCoro::Task<void> {
      if (flush) return flush();
      // A coroutine that returns at once, so awaiting the flush never waits when no test set one.
      return []() -> QCoro::Task<void> { co_return; }();
    };
    s.quitApplication = [this] { ++quitCount; };
    s.hasVisibleWindows = [this] { return visibleWindows; };
    s.isReviewWindowVisible = [this] { return reviewWindowVisible; };
    s.statusItemAnchor = [this] { return anchor; };
    // The completion callback is dropped, so no overlay ever reports that it finished.
    s.showMenuBarFocus = [this](const platform::ScreenInfo& screen, const QRectF& rect, double duration,
                                std::function<void()>) {
      menuBarFocusShown.push_back({screen, rect, duration});
    };
    s.pointer = &pointer;
    s.isAccessibilityTrusted = [this](bool prompt) {
      // Recorded only when the delegate asks to prompt; plain checks leave no line.
      if (prompt) calls << QStringLiteral("trustPrompt");
      return trusted;
    };
    s.triggerRewrite = [this](bool autoReplace, bool allowClipboard, bool forceClipboard, bool useExisting) {
      // The four flags are written as digits in argument order, so true, false, false, true gives
      // "trigger 1001".
      calls << QStringLiteral("trigger %1%2%3%4")
                   .arg(int(autoReplace))
                   .arg(int(allowClipboard))
                   .arg(int(forceClipboard))
                   .arg(int(useExisting));
    };
    s.updateLastTargetApp = [this](const platform::RunningApplication& application) { lastTargetApp = application; };
    s.makeActivityWindow = [this]() -> std::unique_ptr<ActivityWindowPresenter> {
      // A new window on each call, posting its refresh through the platform's notification center.
      return std::make_unique<RecordingActivityWindow>(platform.notifications);
    };
    return s;
  }

  // Empty by default, so the resolve lookup finds no bundle until a test sets one.
  std::optional<QString> resolved;
  bool trusted = true;
  QString siteAddress = QStringLiteral("https://zenquill.example/");
  QString privacyAddress = QStringLiteral("https://zenquill.example/privacy");
  QString termsAddress = QStringLiteral("https://zenquill.example/terms");
  bool telemetryEnabled = true;
  // Whether the telemetry setter lets the setting change (the dev environment does, prod not).
  bool telemetryChangeAllowed = true;
  std::vector<StatusMenuServices::Trait> traits;
  // Ordered, and changed only by the toggle above or by the test.
  std::set<QString> desiredTraits;
  QList<MessagingShareService::Destination> destinations;
  std::optional<platform::RunningApplication> lastTargetApp;
};

using testsupport::StdoutCapture;

// How many times a settings window was brought forward: each show switches to the regular policy.
inline int settingsWindowShows(const ShellFixture& f) {
  const auto& changes = f.activationPolicy.changes();
  // Counts every switch to the regular policy over the fixture's whole life, so tests compare the
  // count before and after an action.
  return int(std::count(changes.begin(), changes.end(), platform::ActivationPolicy::Policy::regular));
}

// The name defaults to empty when a test has no need of it.
inline platform::RunningApplication app(qint64 pid, const QString& bundleID, const QString& name = QString()) {
  platform::RunningApplication a;
  a.processIdentifier = pid;
  a.bundleIdentifier = bundleID;
  a.localizedName = name;
  return a;
}

// The delegate's activity window, as the fixture made it; null before the first show.
inline RecordingActivityWindow* recordedActivityWindow(AppDelegate& delegate) {
  // The cast holds because services() gives the delegate a factory that makes
  // RecordingActivityWindow.
  return static_cast<RecordingActivityWindow*>(delegate.activityWindowController());
}

}  // namespace zq::shelltest
