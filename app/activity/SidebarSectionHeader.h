#pragma once

#include "app/activity/ActivitySidebarPrivacyPopover.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace zq {

class ActivityLabel;
class AnimatedValue;

// The sidebar's first row: the section title, an information button that opens the privacy
// popover, and the number of loaded rewrites at the right end (0 included).
class SidebarSectionHeader : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 26;
  static constexpr int kTopPadding = 10;
  // 20 in the original layout; the title, in this desktop's wider font, needs the room.
  static constexpr int kHorizontalPadding = 16;
  static constexpr int kTitleSpacing = 4;
  static constexpr int kPixelSize = 12;
  static constexpr int kInfoHoverMs = 100;
  static constexpr qreal kInfoIdleOpacity = 0.55;
  static constexpr qreal kInfoHoverOpacity = 0.85;

  SidebarSectionHeader(const QString& title, int badgeCount, std::function<void()> onPrivacyInfoTap,
                       std::function<void()> onLearnMoreTap, QWidget* parent = nullptr);

  // Shows or hides the popover; the sidebar owns the flag.
  void setPopoverPresented(bool presented);
  ActivitySidebarPrivacyPopover* popover() const { return popover_; }
  QWidget* infoButton() const { return info_; }
  QString badgeText() const;
  void setBadgeCount(int count);

 Q_SIGNALS:
  // The popover closed by itself (a click elsewhere).
  void popoverDismissed();

 private:
  std::function<void()> onLearnMoreTap_;
  QWidget* info_ = nullptr;
  ActivityLabel* badge_ = nullptr;
  QPointer<ActivitySidebarPrivacyPopover> popover_;
  bool closingOnRequest_ = false;
};

}  // namespace zq
