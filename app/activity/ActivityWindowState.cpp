/*
 * Applies reload results and sidebar choices to the state, emitting itemsChanged after each reload
 * and selectionChanged only on a real change.
 */
#include "app/activity/ActivityWindowState.h"

namespace zq {

void ActivityWindowState::applyLoadedItems(LoadedActivity loaded) {
  loaded_ = std::move(loaded);
  selectedAppId_ = ActivityModel::selectionAfterReload(loaded_.items, selectedAppId_);
  Q_EMIT itemsChanged();
}

void ActivityWindowState::select(const QString& bundleId) {
  if (selectedAppId_ == bundleId) return;
  selectedAppId_ = bundleId;
  Q_EMIT selectionChanged();
}

}  // namespace zq
