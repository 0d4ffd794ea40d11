#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "app/activity/ActivityLoader.h"
#include "app/activity/ActivityServices.h"
#include "app/activity/ActivityWindowState.h"
#include "platform/foundation/NotificationCenter.h"

class QAbstractButton;
class QVBoxLayout;

namespace zq {

class SidebarListItem;
class SidebarSectionHeader;

// The left column: applications with stored rewrites, then the catalogue's main applications,
// then a collapsible "Other Apps" group; the privacy header above and "Send Feedback" below.
// Every reload of the window's data starts here: when it comes on screen empty, on every
// "ActivityWindowRefresh", and after an application's history was deleted.
class ActivitySidebar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 200;
  static constexpr int kTopPadding = 40;
  static constexpr int kBlockSpacing = 5;
  static constexpr int kListBottomPadding = 20;
  static constexpr int kFooterTopPadding = 15;
  static constexpr int kFooterBottomPadding = 25;
  static const QString kTitle;  // "Your Polish Activity"

  ActivitySidebar(ActivityWindowState& state, ActivityServices& services, QWidget* parent = nullptr);

  void loadIfEmpty();
  void reloadActivity();
  void selectItem(const ActivityItem& item);
  void deleteHistory(const ActivityItem& item);
  void toggleOtherApps();
  void togglePrivacyInfo();
  void openPrivacyPolicy();
  void sendFeedback();

  bool isOtherAppsExpanded() const { return isOtherAppsExpanded_; }
  bool isPrivacyPopoverPresented() const { return isPrivacyPopoverPresented_; }
  QList<SidebarListItem*> rows() const { return rows_; }
  SidebarListItem* rowFor(const QString& bundleId) const;
  QAbstractButton* otherAppsRow() const { return otherApps_; }
  SidebarSectionHeader* header() const { return header_; }
  QWidget* footer() const { return footer_; }
  ActivityLoader& loader() { return *loader_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuildList();
  void refreshSelection();

  ActivityWindowState& state_;
  ActivityServices& services_;
  std::unique_ptr<ActivityLoader> loader_;
  platform::NotificationCenter::Token refreshToken_;
  bool isOtherAppsExpanded_ = false;
  bool isPrivacyPopoverPresented_ = false;
  QVBoxLayout* column_ = nullptr;
  QVBoxLayout* list_ = nullptr;
  SidebarSectionHeader* header_ = nullptr;
  QAbstractButton* otherApps_ = nullptr;
  QWidget* footer_ = nullptr;
  QList<SidebarListItem*> rows_;
};

}  // namespace zq
