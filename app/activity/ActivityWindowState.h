#pragma once

#include <QObject>
#include <optional>

#include "app/activity/ActivityLoader.h"

namespace zq {

// The window's data, kept for the whole run (closing the window keeps it): the application list
// of the last reload, the installed applications it read, and the selected application. Changed
// only by a reload's result and by the sidebar's selection. Main thread only.
class ActivityWindowState : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  const QList<ActivityItem>& items() const { return loaded_.items; }
  const QHash<QString, InstalledApp>& installed() const { return loaded_.installed; }
  const std::optional<QString>& selectedAppId() const { return selectedAppId_; }
  const ActivityItem* selectedItem() const { return ActivityModel::selectedItem(items(), selectedAppId_); }

  // A reload's result: replaces the list, keeps the selection when it is still listed, else
  // selects the first item (none for an empty list).
  void applyLoadedItems(LoadedActivity loaded);
  void select(const QString& bundleId);

 Q_SIGNALS:
  void itemsChanged();
  void selectionChanged();

 private:
  LoadedActivity loaded_;
  std::optional<QString> selectedAppId_;
};

}  // namespace zq
