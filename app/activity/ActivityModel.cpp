/*
 * Pure functions that turn history rows and discovered tiles into the window's application list
 * and the parts of a page. buildActivityItems groups rows by host, makes one item per catalogue
 * tile carrying that host's history, then one item per remaining host, and sorts them with
 * activityItemOrder. The other functions work on that list: keeping a selection across reloads,
 * splitting the sidebar, totalling badges, grouping a history by local day and hiding removed diff
 * segments.
 */
#include "app/activity/ActivityModel.h"

#include <QCollator>
#include <QSet>
#include <algorithm>

#include "app/activity/InstalledAppDiscovery.h"

namespace zq {

const QString ActivityModel::kUnknownHostKey = QStringLiteral("unknown");
const QString ActivityModel::kUnknownAppName = QStringLiteral("Unknown App");

namespace {

QList<PolishActivityEntry> historyOf(std::vector<LocalRewriteEntry> rows) {
  // Stable, newest first, so rows with equal appliedAt keep the store's order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const LocalRewriteEntry& a, const LocalRewriteEntry& b) { return a.appliedAt > b.appliedAt; });
  QList<PolishActivityEntry> history;
  history.reserve(qsizetype(rows.size()));
  for (const LocalRewriteEntry& row : rows) history.push_back(PolishActivityEntry::fromRecord(row));
  return history;
}

}  // namespace

std::vector<ActivityModel::HostGroup> ActivityModel::groupEntriesByHost(const std::vector<LocalRewriteEntry>& rows) {
  std::vector<HostGroup> groups;
  QHash<QString, size_t> index;
  for (const LocalRewriteEntry& row : rows) {
    // A missing or empty host id files the row under the unknown key, so all such rows share one
    // group.
    const QString key = row.hostAppId && !row.hostAppId->isEmpty() ? *row.hostAppId : kUnknownHostKey;
    auto found = index.constFind(key);
    if (found == index.cend()) {
      // Groups keep first-seen order; the hash only maps a key to its position in groups.
      found = index.insert(key, groups.size());
      groups.push_back({key, {}});
    }
    groups[*found].rows.push_back(row);
  }
  return groups;
}

ActivityModel::DisplayInfo ActivityModel::appDisplayInfo(const QString& bundleId,
                                                         const QHash<QString, InstalledApp>& installed,
                                                         const DrawIcon& drawIcon) {
  // An empty id or the unknown key gets the fixed name and a null icon.
  if (bundleId.isEmpty() || bundleId == kUnknownHostKey) return {kUnknownAppName, {}};
  const auto found = installed.constFind(bundleId);
  // An id that is not installed shows the id itself as its name, with no icon.
  if (found == installed.cend()) return {bundleId, {}};
  // An installed entry with an empty name falls back to its id.
  const QString name = found->entry.name.isEmpty() ? bundleId : found->entry.name;
  return {name, drawIcon ? drawIcon(found->entry.icon, kHostIconSize) : QImage()};
}

QList<DiscoveryLaunchTile> ActivityModel::keepCatalogueTiles(const QList<DiscoveryLaunchTile>& tiles,
                                                             const Section& section) {
  QList<DiscoveryLaunchTile> kept;
  for (const DiscoveryLaunchTile& tile : tiles) {
    // Tiles with an empty id are dropped, and with no section function every tile is dropped.
    if (tile.bundleIdentifier.isEmpty()) continue;
    // Any section at all keeps the tile; only an id with no section is left out.
    if (section && section(tile.bundleIdentifier)) kept.push_back(tile);
  }
  return kept;
}

QList<ActivityItem> ActivityModel::buildActivityItems(const std::vector<LocalRewriteEntry>& rows,
                                                      const QList<DiscoveryLaunchTile>& tiles,
                                                      const QHash<QString, InstalledApp>& installed,
                                                      const DrawIcon& drawIcon) {
  std::vector<HostGroup> groups = groupEntriesByHost(rows);
  QHash<QString, size_t> groupIndex;
  // Maps each host key to its group position, so a tile finds its rows without a scan.
  for (size_t i = 0; i < groups.size(); ++i) groupIndex.insert(groups[i].key, i);

  QSet<QString> seen;
  QList<ActivityItem> items;
  for (const DiscoveryLaunchTile& tile : tiles) {
    // A repeated id among the tiles makes only one item, from the first such tile.
    if (tile.bundleIdentifier.isEmpty() || seen.contains(tile.bundleIdentifier)) continue;
    seen.insert(tile.bundleIdentifier);
    ActivityItem item;
    item.id = QUuid::createUuid();
    item.bundleId = tile.bundleIdentifier;
    item.name = tile.name;
    item.icon = tile.icon;
    item.modifiedAt = tile.modifiedAt;
    if (const auto g = groupIndex.constFind(tile.bundleIdentifier); g != groupIndex.cend()) {
      // The rows are copied here; the group is skipped in the second loop because its key is now
      // in seen.
      item.history = historyOf(groups[*g].rows);
    }
    // The badge is the number of history entries, e.g. 3 stored rewrites give a badge of 3.
    item.badgeCount = int(item.history.size());
    items.push_back(std::move(item));
  }
  for (HostGroup& group : groups) {
    // Hosts already covered by a tile were built above.
    if (seen.contains(group.key)) continue;
    const DisplayInfo info = appDisplayInfo(group.key, installed, drawIcon);
    ActivityItem item;
    item.id = QUuid::createUuid();
    item.bundleId = group.key;
    item.name = info.name;
    item.icon = info.icon;
    // The unknown group never gets a modification time.
    if (group.key != kUnknownHostKey) {
      if (const auto app = installed.constFind(group.key); app != installed.cend()) item.modifiedAt = app->modifiedAt;
    }
    // The rows can be moved out since this group is not read again.
    item.history = historyOf(std::move(group.rows));
    item.badgeCount = int(item.history.size());
    items.push_back(std::move(item));
  }
  // Stable, so items that compare equal keep the order they were built in.
  std::stable_sort(items.begin(), items.end(), activityItemOrder);
  return items;
}

bool ActivityModel::activityItemOrder(const ActivityItem& a, const ActivityItem& b) {
  const bool aHas = !a.history.isEmpty();
  const bool bHas = !b.history.isEmpty();
  // Items with history come before items without it.
  if (aHas != bHas) return aHas;
  // Both have history: the item whose newest entry is later comes first, since each history is
  // newest first.
  if (aHas) return a.history.first().timestamp > b.history.first().timestamp;
  // Neither has history: newerFirst decides by modification time; if it puts neither ahead, the
  // names decide.
  if (a.modifiedAt != b.modifiedAt) {
    if (InstalledAppDiscovery::newerFirst(a.modifiedAt, b.modifiedAt)) return true;
    if (InstalledAppDiscovery::newerFirst(b.modifiedAt, a.modifiedAt)) return false;
  }
  // One collator per thread: making one is costly and it is not safe to share.
  thread_local QCollator collator = [] {
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  // Case-insensitive, so "apple" sorts before "Banana".
  return collator.compare(a.name, b.name) < 0;
}

std::optional<QString> ActivityModel::selectionAfterReload(const QList<ActivityItem>& items,
                                                           const std::optional<QString>& selectedAppId) {
  // The selection survives only if an item still has that id; otherwise the first item is chosen,
  // or nothing for an empty list.
  if (selectedAppId && selectedItem(items, selectedAppId)) return selectedAppId;
  if (items.isEmpty()) return std::nullopt;
  return items.first().bundleId;
}

const ActivityItem* ActivityModel::selectedItem(const QList<ActivityItem>& items,
                                                const std::optional<QString>& selectedAppId) {
  if (!selectedAppId) return nullptr;
  for (const ActivityItem& item : items) {
    // The pointer points into items and stays valid only while that list is unchanged.
    if (item.bundleId == *selectedAppId) return &item;
  }
  return nullptr;
}

QList<ActivityModel::DayGroup> ActivityModel::groupByDay(const QList<PolishActivityEntry>& history,
                                                         const QTimeZone& zone) {
  QList<DayGroup> groups;
  QHash<QDate, qsizetype> index;
  for (const PolishActivityEntry& entry : history) {
    // The day is taken in the given zone, so an entry late in the evening in UTC can fall on the
    // next day in a zone ahead of UTC.
    const QDate date = entry.timestamp.toTimeZone(zone).date();
    auto found = index.constFind(date);
    if (found == index.cend()) {
      found = index.insert(date, groups.size());
      // The day's first valid instant: where clocks jump from 00:00 to 01:00, midnight does not exist.
      groups.push_back({date.startOfDay(zone), {}});
    }
    groups[*found].entries.push_back(entry);
  }
  // Newest day first; entries within a day keep the order they had in history.
  std::stable_sort(groups.begin(), groups.end(), [](const DayGroup& a, const DayGroup& b) { return a.day > b.day; });
  return groups;
}

ActivityModel::SidebarLists ActivityModel::sidebarLists(const QList<ActivityItem>& items, const Section& section) {
  SidebarLists lists;
  for (const ActivityItem& item : items) {
    // Any item with history goes to the history list whatever its section.
    if (!item.history.isEmpty()) {
      lists.history.push_back(item);
      continue;
    }
    const std::optional<QString> s = section ? section(item.bundleId) : std::nullopt;
    // Items without history are listed only for the sections "main" and "other"; any other
    // section, or none, leaves them out.
    if (s == QStringLiteral("main")) {
      lists.mainApps.push_back(item);
    } else if (s == QStringLiteral("other")) {
      lists.otherApps.push_back(item);
    }
  }
  return lists;
}

int ActivityModel::totalBadgeCount(const QList<ActivityItem>& items) {
  int total = 0;
  for (const ActivityItem& item : items) total += item.badgeCount;
  return total;
}

QList<DiffSegmentItem> ActivityModel::visibleItems(const DiffLine& line, bool showRemoved) {
  if (showRemoved) return line.items;
  QList<DiffSegmentItem> kept;
  for (const DiffSegmentItem& item : line.items) {
    if (!item.segment.isRemoved()) kept.push_back(item);
  }
  return kept;
}

QList<DiffLine> ActivityModel::visibleLines(const QList<DiffLine>& lines, bool showRemoved) {
  if (showRemoved) return lines;
  QList<DiffLine> kept;
  for (const DiffLine& line : lines) {
    // A line is kept when at least one segment is not removed; a line with only removed segments,
    // or with none, is dropped.
    if (std::any_of(line.items.begin(), line.items.end(),
                    [](const DiffSegmentItem& i) { return !i.segment.isRemoved(); }))
      kept.push_back(line);
  }
  return kept;
}

}  // namespace zq
