#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;

namespace zq {

// While the status menu is open, the menu holds the keyboard, so its key presses reach this
// application: an application-wide event filter sees them all. Super+F11 with none of Shift,
// Ctrl and Alt calls `onToggle` and is swallowed; every other key passes on.
class DeveloperToolsToggleFilter final : public QObject {
  Q_OBJECT

 public:
  explicit DeveloperToolsToggleFilter(std::function<void()> onToggle, QObject* parent = nullptr);

  static bool isToggle(int key, Qt::KeyboardModifiers modifiers);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> onToggle_;
};

}  // namespace zq
