#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "app/actionmenu/HotkeyConfigurationService.h"
#include "app/actionmenu/MessagingShareService.h"
#include "app/shell/StatusMenuPlacement.h"
#include "platform/foundation/BuildInfo.h"

namespace zq {

namespace platform {
class Screens;
class StatusItem;
}  // namespace platform

// What the status menu reads when it is built. The composition root wires the shared services;
// tests wire their own. A missing function answers nothing (false, no entries).
struct StatusMenuServices {
  struct Trait {
    QString id;
    QString label;
  };

  // Null: the application has no status item (the menu is never built).
  platform::StatusItem* statusItem = nullptr;

  std::function<bool()> isOffline;
  std::function<HotkeyConfigurationService::Table()> shortcuts;
  std::function<bool()> isTelemetryEnabled;
  // The visible traits in menu order, and the identifiers of those the person wants.
  std::function<std::vector<Trait>()> orderedTraits;
  std::function<std::set<QString>()> desiredTraitIDs;
  std::function<QList<MessagingShareService::Destination>()> shareDestinations;
  // The screens now; unset: the screens Qt knows.
  platform::Screens* screens = nullptr;
  // In place of `screens`, for tests that set the screens by hand.
  std::function<QList<StatusMenuPlacement::Screen>()> screenAreas;

  QString shortVersion = QString::fromUtf8(platform::BuildInfo::kShortVersion);
  QString buildNumber = QString::fromUtf8(platform::BuildInfo::kBuildNumber);
  QString productSiteAddress = QString::fromUtf8(platform::BuildInfo::kProductSiteUrl);
  // Tried in order for the status item's icon; the first that loads wins.
  QStringList iconCandidates = {QStringLiteral(":/zenquill/icons/zenquill-text-icon.svg"),
                                QStringLiteral(":/zenquill/icons/zenquill-text-icon.png"),
                                QStringLiteral(":/zenquill/icons/zenquill-logo.svg")};
};

}  // namespace zq
