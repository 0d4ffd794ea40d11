#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <functional>
#include <optional>
#include <vector>

#include "app/activity/ActivityItem.h"
#include "app/activity/DiscoveryLaunchTile.h"
#include "app/diff/DiffLine.h"
#include "app/preferences/LocalRewriteEntry.h"

namespace zq {

// The activity window's data rules, as plain functions: grouping, orders, selection and the
// build of the application list. No widgets, no threads of their own.
class ActivityModel {
 public:
  ActivityModel() = delete;

  static const QString kUnknownHostKey;  // "unknown"
  static const QString kUnknownAppName;  // "Unknown App"
  static constexpr int kHostIconSize = 16;

  using DrawIcon = std::function<QImage(const QString& icon, int size)>;
  using Section = std::function<std::optional<QString>(const QString& bundleId)>;

  struct HostGroup {
    QString key;
    std::vector<LocalRewriteEntry> rows;  // in input order (newest first)
  };
  // Rows by host, in order of each host's first row; a missing or empty host is "unknown".
  static std::vector<HostGroup> groupEntriesByHost(const std::vector<LocalRewriteEntry>& rows);

  struct DisplayInfo {
    QString name;
    QImage icon;
  };
  // "Unknown App" for the unknown key; the entry's name and a small icon for an installed
  // application; the identifier itself, without icon, for one that is not installed.
  static DisplayInfo appDisplayInfo(const QString& bundleId, const QHash<QString, InstalledApp>& installed,
                                    const DrawIcon& drawIcon);

  // Tiles the catalogue knows, in the order received.
  static QList<DiscoveryLaunchTile> keepCatalogueTiles(const QList<DiscoveryLaunchTile>& tiles, const Section& section);

  // One item per kept tile (with that application's rows), then one per other host; every
  // entry diffed; sorted by activityItemOrder. Pure; runs on a worker.
  static QList<ActivityItem> buildActivityItems(const std::vector<LocalRewriteEntry>& rows,
                                                const QList<DiscoveryLaunchTile>& tiles,
                                                const QHash<QString, InstalledApp>& installed,
                                                const DrawIcon& drawIcon);

  // Items with history first, by newest rewrite; then by modification date, later first; then by
  // name, case-insensitively.
  static bool activityItemOrder(const ActivityItem& a, const ActivityItem& b);

  // The selection after a reload: kept when an item still has it, else the first item, else none.
  static std::optional<QString> selectionAfterReload(const QList<ActivityItem>& items,
                                                     const std::optional<QString>& selectedAppId);
  // The first item with the selected identifier; null when none.
  static const ActivityItem* selectedItem(const QList<ActivityItem>& items,
                                          const std::optional<QString>& selectedAppId);

  struct DayGroup {
    QDateTime day;  // start of the day in the zone: its first valid instant
    QList<PolishActivityEntry> entries;
  };
  // By calendar day in `zone`, later days first; entries keep their order.
  static QList<DayGroup> groupByDay(const QList<PolishActivityEntry>& history,
                                    const QTimeZone& zone = QTimeZone::systemTimeZone());

  // The sidebar's three lists, each in the items' order.
  struct SidebarLists {
    QList<ActivityItem> history;
    QList<ActivityItem> mainApps;
    QList<ActivityItem> otherApps;
  };
  static SidebarLists sidebarLists(const QList<ActivityItem>& items, const Section& section);
  static int totalBadgeCount(const QList<ActivityItem>& items);

  // With removed text hidden: only lines with something not removed, and their kept items.
  static QList<DiffLine> visibleLines(const QList<DiffLine>& lines, bool showRemoved);
  static QList<DiffSegmentItem> visibleItems(const DiffLine& line, bool showRemoved);
};

}  // namespace zq
