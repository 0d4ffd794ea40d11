#pragma once

#include <QSystemTrayIcon>

#include "platform/desktop/StatusItem.h"

namespace zq::platform {

// The status item over QSystemTrayIcon: a StatusNotifierItem when the session bus has a watcher
// with a host, else an XEmbed icon in the X tray. No context menu is ever handed to Qt (the
// D-Bus menu could not carry our own rows), so right and middle clicks activate as well.
class QtStatusItem final : public StatusItem {
  Q_OBJECT

 public:
  explicit QtStatusItem(QObject* parent = nullptr);

  void setIcon(const QIcon& icon) override;
  void setToolTip(const QString& text) override;
  void show() override;
  bool isTrayAvailable() const override;
  std::optional<QRect> iconGeometry() const override;
  QPoint pointerPosition() const override;
  void popUp(QMenu& menu, const QPoint& topLeft) override;

 private:
  QSystemTrayIcon tray_;
};

}  // namespace zq::platform
