#pragma once

#include <QWidget>

#include "app/activity/ActivityServices.h"
#include "app/activity/ActivityWindowState.h"

namespace zq {

class ActivityPage;
class ActivitySidebar;
class WindowControlsRow;

// The window's content: the sidebar, a hairline, and the selected application's page, on a
// translucent rounded background with a hairline border; the window controls sit in the top-left
// corner over the sidebar. Keeps the window's data for the whole run.
class ActivityWindowView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 900;
  static constexpr int kHeight = 600;
  static constexpr int kSidebarWidth = 200;
  static constexpr int kDividerWidth = 1;
  static constexpr int kPageWidth = 700;
  static constexpr int kControlsHeight = 50;
  static constexpr qreal kCornerRadius = 20;

  ActivityWindowView(ActivityServices& services, QWidget* parent = nullptr);

  // Without a compositor the window cannot be translucent: the background is painted opaque.
  void setOpaqueBackground(bool opaque);

  ActivityWindowState& state() { return state_; }
  ActivitySidebar* sidebar() const { return sidebar_; }
  ActivityPage* page() const { return page_; }
  WindowControlsRow* controls() const { return controls_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refreshPage();

  ActivityServices& services_;
  ActivityWindowState state_;
  ActivitySidebar* sidebar_ = nullptr;
  QWidget* divider_ = nullptr;
  ActivityPage* page_ = nullptr;
  QWidget* border_ = nullptr;
  WindowControlsRow* controls_ = nullptr;
  bool opaque_ = false;
};

}  // namespace zq
