#include "platform/desktop/QtStatusItem.h"

#include <QCursor>
#include <QMenu>

namespace zq::platform {

QtStatusItem::QtStatusItem(QObject* parent) : StatusItem(parent) {
  connect(&tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
      case QSystemTrayIcon::Trigger:
      case QSystemTrayIcon::Context:
      case QSystemTrayIcon::MiddleClick:
        Q_EMIT activated();
        break;
      case QSystemTrayIcon::DoubleClick:
      case QSystemTrayIcon::Unknown:
        // A double click also arrives as a second press, which already toggled the menu.
        break;
    }
  });
}

void QtStatusItem::setIcon(const QIcon& icon) { tray_.setIcon(icon); }

void QtStatusItem::setToolTip(const QString& text) { tray_.setToolTip(text); }

void QtStatusItem::show() { tray_.show(); }

bool QtStatusItem::isTrayAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

std::optional<QRect> QtStatusItem::iconGeometry() const {
  // The XEmbed icon is our own window and knows where it sits; a StatusNotifierItem is drawn by
  // another process and answers an empty rectangle.
  const QRect geometry = tray_.geometry();
  if (!geometry.isValid() || geometry.isEmpty()) return std::nullopt;
  return geometry;
}

QPoint QtStatusItem::pointerPosition() const { return QCursor::pos(); }

void QtStatusItem::popUp(QMenu& menu, const QPoint& topLeft) { menu.popup(topLeft); }

}  // namespace zq::platform
