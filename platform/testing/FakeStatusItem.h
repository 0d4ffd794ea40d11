#pragma once

#include <QPointer>
#include <vector>

#include "platform/desktop/StatusItem.h"

namespace zq::platform::testing {

// A status item without a tray: records what it was given and the pop-ups asked of it; the test
// sets the icon rectangle and the pointer, and clicks with `click()`.
class FakeStatusItem final : public StatusItem {
  Q_OBJECT

 public:
  struct PopUp {
    QPointer<QMenu> menu;
    QPoint topLeft;
  };

  void setIcon(const QIcon& icon) override { icon_ = icon; }
  void setToolTip(const QString& text) override { toolTip_ = text; }
  void show() override { ++showCount_; }
  bool isTrayAvailable() const override { return trayAvailable; }
  std::optional<QRect> iconGeometry() const override { return geometry; }
  QPoint pointerPosition() const override { return pointer; }
  // Records the pop-up and, unless `showsMenus` is off, shows the menu there for real.
  void popUp(QMenu& menu, const QPoint& topLeft) override;

  void click() { Q_EMIT activated(); }

  const QIcon& icon() const { return icon_; }
  const QString& toolTip() const { return toolTip_; }
  int showCount() const { return showCount_; }
  const std::vector<PopUp>& popUps() const { return popUps_; }

  bool trayAvailable = true;
  std::optional<QRect> geometry;
  QPoint pointer;
  bool showsMenus = true;

 private:
  QIcon icon_;
  QString toolTip_;
  int showCount_ = 0;
  std::vector<PopUp> popUps_;
};

}  // namespace zq::platform::testing
