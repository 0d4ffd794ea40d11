/*
 * A QMenu whose submenus share the parent's icon-rectangle callback. This lets a press on the
 * status icon close any open level without reopening it.
 */
#include "app/shell/StatusMenu.h"

#include <QMouseEvent>

namespace zq {

StatusMenu::StatusMenu(const QString& title, IconRect iconRect, QWidget* parent)
    : QMenu(title, parent), iconRect_(std::move(iconRect)) {}

StatusMenu* StatusMenu::makeSubmenu(const QString& title) { return new StatusMenu(title, iconRect_, this); }

void StatusMenu::mousePressEvent(QMouseEvent* event) {
  // Only presses outside the menu are checked, and only when a callback exists.
  if (!rect().contains(event->position().toPoint()) && iconRect_) {
    const std::optional<QRect> icon = iconRect_();
    // The icon rectangle is compared with the global position, so the callback must answer in
    // screen coordinates.
    if (icon && icon->contains(event->globalPosition().toPoint())) setAttribute(Qt::WA_NoMouseReplay);
  }
  QMenu::mousePressEvent(event);
}

}  // namespace zq
