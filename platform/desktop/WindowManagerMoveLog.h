#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

class QWidget;

namespace zq::platform {

// Notices when something other than our own code (a window manager's placement policy, a pager)
// leaves one of our panels somewhere else than we put it, and says so once per window, with both
// frames. It compares once the window has been still for a moment, so our own moves in flight and
// a manager's intermediate steps while it takes a window in are not mistaken for one. Owned by
// the window it watches.
class WindowManagerMoveLog final : public QObject {
  Q_OBJECT

 public:
  // How long the window must be still before its frame is compared.
  static constexpr int kSettleMs = 250;
  using FrameOnScreen = std::function<std::optional<QRect>(const QWidget&)>;

  static void install(QWidget& window, FrameOnScreen frameOnScreen);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  WindowManagerMoveLog(QWidget& window, FrameOnScreen frameOnScreen);
  void compare();

  QWidget& window_;
  FrameOnScreen frameOnScreen_;
  QTimer settle_;
  bool logged_ = false;
};

}  // namespace zq::platform
