#pragma once

#include <QMenu>
#include <QRect>
#include <functional>
#include <optional>

namespace zq {

// A menu (or submenu) of the status item. A press on the status icon while it is open closes the
// menu and is not replayed to the icon, so that click closes the menu instead of reopening it.
class StatusMenu final : public QMenu {
  Q_OBJECT

 public:
  using IconRect = std::function<std::optional<QRect>()>;

  StatusMenu(const QString& title, IconRect iconRect, QWidget* parent = nullptr);

  // A submenu that behaves the same way.
  StatusMenu* makeSubmenu(const QString& title);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  IconRect iconRect_;
};

}  // namespace zq
