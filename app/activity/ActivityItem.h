#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

#include "app/activity/PolishActivityEntry.h"

namespace zq {

// One application of the activity window's list. Items have no identity across reloads: every
// reload makes new ones with new ids.
struct ActivityItem {
  QUuid id;
  // The application's desktop-file ID, or "unknown" for rewrites without a host application.
  QString bundleId;
  QString name;
  // Drawn off the main thread; null for "unknown" and for applications that are not installed.
  QImage icon;
  int badgeCount = 0;
  std::optional<QDateTime> modifiedAt;
  QList<PolishActivityEntry> history;  // newest first
};

}  // namespace zq
