#pragma once

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

class QMenu;

namespace zq::platform {

// The application's one icon in the desktop's tray. It carries no menu of its own: every
// activation (any button) is reported through `activated`, and the owner pops its own menu with
// `popUp`, so the menu may hold rows that a tray protocol could not carry.
class StatusItem : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~StatusItem() override = default;

  // A template image: only its shape counts. The item draws it in a colour that reads on the
  // panel it sits on.
  virtual void setIcon(const QIcon& icon) = 0;
  virtual void setToolTip(const QString& text) = 0;
  // Puts the icon in the tray; where no tray runs yet, it appears once one does.
  virtual void show() = 0;
  // Whether a tray runs now.
  virtual bool isTrayAvailable() const = 0;
  // The icon's rectangle in global coordinates (top-left origin), when the tray tells it.
  virtual std::optional<QRect> iconGeometry() const = 0;
  // Where the pointer is, for trays that give no rectangle.
  virtual QPoint pointerPosition() const = 0;
  // Shows `menu` as a pop-up with its top-left corner at `topLeft` (global coordinates).
  virtual void popUp(QMenu& menu, const QPoint& topLeft) = 0;

 Q_SIGNALS:
  // A click (left, right or middle) on the icon, or the tray's activation request.
  void activated();
};

}  // namespace zq::platform
