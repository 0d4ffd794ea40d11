/*
 * Opens what a tile offers, logs the press, and ends onboarding only when the open succeeds. A web
 * tile finishes at once. An app launch also records a usage count and finishes through the
 * scheduler.
 */
#include "app/onboarding/LaunchTileLauncher.h"

#include <QFileInfo>

#include "app/onboarding/AppUsageRanking.h"
#include "platform/desktop/DesktopEntry.h"
#include "platform/foundation/Preferences.h"
#include "platform/foundation/Scheduler.h"
#include "platform/x11/Workspace.h"

namespace zq {

const QString LaunchTileLauncher::kEventName = QStringLiteral("onboarding_window_try_in_app_pressed");
const QString LaunchTileLauncher::kHasSeenOnboardingKey = QStringLiteral("hasSeenOnboarding");
const QString LaunchTileLauncher::kHostName = QStringLiteral("Zenquill");

LaunchTileLauncher::LaunchTileLauncher(Dependencies dependencies) : deps_(std::move(dependencies)) {}

void LaunchTileLauncher::tryInApp(const LaunchTile& tile) {
  // Logged before any open attempt, so failed opens are counted too.
  if (deps_.trackEvent) deps_.trackEvent(kEventName, {{QStringLiteral("app"), tile.name}}, std::nullopt, kHostName);

  if (tile.target.kind == LaunchTarget::Kind::Web) {
    if (deps_.workspace->openURL(tile.target.url)) finishOnboarding();
    return;
  }

  // The launcher reads the desktop file itself, so the file and an ID are all it needs.
  platform::DesktopEntry entry;
  entry.filePath = tile.target.url.toLocalFile();
  // Without a stored identifier, the desktop file's base name serves as the ID.
  entry.id = tile.bundleIdentifier.value_or(QFileInfo(entry.filePath).completeBaseName());
  entry.name = tile.name;
  // A failed launch records no usage and leaves onboarding open.
  if (!deps_.workspace->openApplication(entry)) return;

  AppUsageRanking::recordLaunch(*deps_.preferences, tile.bundleIdentifier);
  // Captures copies of the callback and the preferences pointer, not this, so the posted task does
  // not read this object.
  deps_.scheduler->async([closeOnboarding = deps_.closeOnboarding, preferences = deps_.preferences]() {
    preferences->setBool(kHasSeenOnboardingKey, true);
    if (closeOnboarding) closeOnboarding();
  });
}

void LaunchTileLauncher::finishOnboarding() {
  deps_.preferences->setBool(kHasSeenOnboardingKey, true);
  if (deps_.closeOnboarding) deps_.closeOnboarding();
}

}  // namespace zq
