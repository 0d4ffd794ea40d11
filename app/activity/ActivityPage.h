#pragma once

#include <QHash>
#include <QWidget>
#include <optional>

#include "app/activity/ActivityItem.h"
#include "app/activity/ActivityServices.h"
#include "app/activity/DiscoveryLaunchTile.h"

class QVBoxLayout;

namespace zq {

class ActivityContentList;
class ActivityEmptyState;
class ActivityHeader;
class GlassEffectView;

// The right side of the window: the selected application's header above its rewrites by day, or
// the empty page that teaches the first rewrite. Rebuilt from the new values after every change.
class ActivityPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kEmptyStateVerticalPadding = 10;

  ActivityPage(ActivityServices& services, QWidget* parent = nullptr);

  // `selected` may be null (nothing selected).
  void setContent(const ActivityItem* selected, const QHash<QString, InstalledApp>& installed);

  ActivityHeader* header() const { return header_; }
  ActivityContentList* contentList() const { return list_; }
  ActivityEmptyState* emptyState() const { return empty_; }

 private:
  ActivityServices& services_;
  QHash<QString, InstalledApp> installed_;
  QVBoxLayout* column_ = nullptr;
  GlassEffectView* body_ = nullptr;
  QVBoxLayout* bodyLayout_ = nullptr;
  ActivityHeader* header_ = nullptr;
  ActivityContentList* list_ = nullptr;
  ActivityEmptyState* empty_ = nullptr;
  // What the page shows now, to tell a reload of it from another page.
  std::optional<QString> shownBundleId_;
  QString shownName_;
  bool shownHasHistory_ = false;
};

}  // namespace zq
