#include "platform/desktop/QtStatusItem.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QWidget>

#include "platform/desktop/TemplateIconPainter.h"

namespace zq::platform {

namespace {

// The name Qt gives the window of its XEmbed tray icon.
const QString kXembedIconName = QStringLiteral("QSystemTrayIconSys");

}  // namespace

QtStatusItem::QtStatusItem(QObject* parent) : StatusItem(parent), tint_(templateTintFor({})) {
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
  settle_.setSingleShot(true);
  settle_.setInterval(kPanelSettleMs);
  connect(&settle_, &QTimer::timeout, this, [this] { readBackdrop(); });
  connect(&backdrop_, &X11TrayBackdrop::changed, &settle_, qOverload<>(&QTimer::start));
  // A new desktop theme may bring a new panel with it.
  if (qApp) qApp->installEventFilter(this);
}

QtStatusItem::~QtStatusItem() {
  if (qApp) qApp->removeEventFilter(this);
}

bool QtStatusItem::eventFilter(QObject* watched, QEvent* event) {
  if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) settle_.start();
  return false;
}

void QtStatusItem::setIcon(const QIcon& icon) {
  template_ = icon;
  paintIcon();
}

void QtStatusItem::setToolTip(const QString& text) { tray_.setToolTip(text); }

void QtStatusItem::show() {
  tray_.show();
  settle_.start();
}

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

unsigned long QtStatusItem::xembedWindow() const {
  const auto geometry = iconGeometry();
  if (!geometry) return 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == kXembedIconName && widget->internalWinId()) return widget->internalWinId();
  }
  return 0;
}

void QtStatusItem::readBackdrop() {
  const unsigned long icon = xembedWindow();
  backdrop_.watchIcon(icon);
  const TemplateTint tint = templateTintFor(icon ? backdrop_.read(icon) : TrayBackdrop{});
  if (tint == tint_) return;
  tint_ = tint;
  paintIcon();
  Q_EMIT tintChanged();
}

void QtStatusItem::paintIcon() {
  if (template_.isNull()) return;
  tray_.setIcon(TemplateIconPainter::paint(template_, tint_));
}

}  // namespace zq::platform
