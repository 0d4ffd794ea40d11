#pragma once

#include <QObject>
#include <QPoint>

namespace zq::platform {

// Moves a window while the left button drags on its background: presses that no child widget
// took reach the window itself. Our own mouse handling, so it works the same whether or not the
// window manager sees the window. Owned by the window it moves.
class BackgroundDrag final : public QObject {
  Q_OBJECT

 public:
  static void install(QWidget& window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit BackgroundDrag(QWidget& window);
  QWidget& window_;
  bool dragging_ = false;
  QPoint pressOffset_;
};

}  // namespace zq::platform
