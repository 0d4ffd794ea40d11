/*
 * Builds one OnboardingManager over fake platform services on virtual time and records, as plain
 * text, everything the manager does to the outside. The constructor subscribes to the three
 * onboarding notifications before it builds the manager, so even posts made during construction
 * are caught, and each name in posted has its userInfo at the same index in postedInfo. services()
 * wires the fakes and turns every callback the manager may invoke into one line in calls. Passing
 * false skips the build, so a test can edit a services() copy and assign manager itself. The
 * destructor drops the manager and then runs queued deferred deletes, so objects released with
 * deleteLater are gone before the fake members are destroyed.
 */
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <memory>
#include <vector>

#include "app/actionmenu/HotkeyConfigurationService.h"
#include "app/onboarding/OnboardingManager.h"
#include "app/onboarding/OnboardingNotificationNames.h"
#include "platform/testing/FakeActivationPolicy.h"
#include "platform/testing/FakeInputMonitor.h"
#include "platform/testing/FakeKeyboardSynth.h"
#include "platform/testing/FakePanels.h"
#include "platform/testing/FakeWorkspace.h"
#include "platform/testing/TestPlatform.h"

namespace zq::onboardingtest {

// Handed to the manager as its own process id; tests look for it among the fake workspace's
// activation requests.
inline constexpr qint64 kOwnPid = 4242;

// An onboarding manager over fakes on virtual time; every call it makes into the application is
// one line in `calls`, every notification it posts one line in `posted`.
struct OnboardingFixture {
  platform::testing::TestPlatform platform;
  platform::testing::FakeActivationPolicy activationPolicy;
  platform::testing::FakeWorkspace workspace;
  platform::testing::FakePanels panels;
  platform::testing::FakeInputMonitor inputMonitor;
  // Shares the platform's virtual scheduler, so its timed work runs only when a test advances that
  // scheduler.
  platform::testing::FakeKeyboardSynth keyboard{&platform.scheduler};
  HotkeyConfigurationService hotkeys{platform.preferences};
  // The answer every trust check gives; tests flip it and then advance time so a poll reads the
  // new value.
  bool trusted = true;
  // Counts every trust check, prompted or not, so a test can prove that no polling happened.
  int trustReads = 0;
  QStringList calls;
  QStringList posted;
  // Parallel to posted: entry i is the userInfo of the notification named at posted[i].
  std::vector<QVariantMap> postedInfo;
  std::vector<platform::NotificationCenter::Token> tokens;
  std::unique_ptr<OnboardingManager> manager;

  explicit OnboardingFixture(bool build = true) {
    for (const QString& name :
         {OnboardingNotificationNames::kOnboardingStepDidChange, OnboardingNotificationNames::kOnboardingDidClose,
          OnboardingNotificationNames::kOnboardingStageDidChange}) {
      tokens.push_back(platform.notifications.addObserver(name, [this](const platform::Notification& note) {
        posted << note.name;
        postedInfo.push_back(note.userInfo);
      }));
    }
    if (build) manager = std::make_unique<OnboardingManager>(services());
  }
  ~OnboardingFixture() {
    // The manager goes first and its deferred deletes are flushed here, while the fakes it was
    // given still exist.
    manager.reset();
    flushDeletes();
  }

  // Returns a new set on each call, so a test can change one member, such as isTrayAtBottom,
  // before building its own manager.
  OnboardingServices services() {
    OnboardingServices s;
    s.scheduler = &platform.scheduler;
    s.notifications = &platform.notifications;
    s.preferences = &platform.preferences;
    s.activationPolicy = &activationPolicy;
    s.workspace = &workspace;
    s.panels = &panels;
    s.inputMonitor = &inputMonitor;
    s.keyboard = &keyboard;
    s.hotkeyConfiguration = &hotkeys;
    s.processIdentifier = kOwnPid;
    // Prompted checks also log "trustPrompt", which lets a test tell the settings path apart from
    // a silent poll.
    s.isAccessibilityTrusted = [this](bool prompt) {
      ++trustReads;
      if (prompt) calls << QStringLiteral("trustPrompt");
      return trusted;
    };
    s.openAccessibilitySettings = [this] { calls << QStringLiteral("openSettings"); };
    // Logs e.g. "event onboarding_window_try_in_app_pressed app=Web editor host=<name>":
    // properties come in QMap key order, then the bundle and host only when present.
    s.trackEvent = [this](const QString& name, const QMap<QString, QString>& properties,
                          const std::optional<QString>& hostBundleId, const std::optional<QString>& hostName) {
      QString line = QStringLiteral("event ") + name;
      for (auto it = properties.begin(); it != properties.end(); ++it) line += " " + it.key() + "=" + it.value();
      if (hostBundleId) line += " bundle=" + *hostBundleId;
      if (hostName) line += " host=" + *hostName;
      calls << line;
    };
    s.dismissTooltip = [this] { calls << QStringLiteral("dismissTooltip"); };
    // The reason is dropped, so tests can only count cancellations, not tell them apart.
    s.requestCancelPendingOnboardingTooltip = [this](const QString&) { calls << QStringLiteral("cancelTooltip"); };
    s.requestPostOnboardingTooltipReset = [this](const QString& reason) {
      calls << QStringLiteral("resetTooltip ") + reason;
    };
    return s;
  }

  // Runs what deleteLater queued.
  static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

}  // namespace zq::onboardingtest
