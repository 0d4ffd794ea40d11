#pragma once

#include <QSystemTrayIcon>
#include <QTimer>

#include "platform/desktop/StatusItem.h"
#include "platform/desktop/TemplateTint.h"
#include "platform/desktop/X11TrayBackdrop.h"

namespace zq::platform {

// The status item over QSystemTrayIcon: a StatusNotifierItem when the session bus has a watcher
// with a host, else an XEmbed icon in the X tray. No context menu is ever handed to Qt (the
// D-Bus menu could not carry our own rows), so right and middle clicks activate as well.
//
// The icon is a template: an XEmbed icon takes the tray's published foreground, else the dark or
// light tint for the panel behind it; a StatusNotifierItem host does not tell its background, so
// its icon carries a halo that reads on both.
class QtStatusItem final : public StatusItem {
  Q_OBJECT

 public:
  // Time for the tray to paint its panel around a newly embedded icon before it is read.
  static constexpr int kPanelSettleMs = 150;

  explicit QtStatusItem(QObject* parent = nullptr);
  ~QtStatusItem() override;

  void setIcon(const QIcon& icon) override;
  void setToolTip(const QString& text) override;
  void show() override;
  bool isTrayAvailable() const override;
  std::optional<QRect> iconGeometry() const override;
  QPoint pointerPosition() const override;
  void popUp(QMenu& menu, const QPoint& topLeft) override;

  // The tint the icon is drawn in now.
  const TemplateTint& tint() const { return tint_; }

 Q_SIGNALS:
  // The icon was drawn again in another tint.
  void tintChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The window Qt embeds in an XEmbed tray, or 0 (a StatusNotifierItem, or no tray yet).
  unsigned long xembedWindow() const;
  void readBackdrop();
  void paintIcon();

  QSystemTrayIcon tray_;
  X11TrayBackdrop backdrop_;
  QTimer settle_;
  QIcon template_;
  TemplateTint tint_;
};

}  // namespace zq::platform
