#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace zq {

// Ctrl+, is where a Linux application keeps its settings: in any of our windows it opens the
// "Keyboard Shortcuts" window. An application-wide event filter sees the key in every window.
// Inside the shortcuts window itself the key passes on, so a recorder can take it as a chord.
class KeyboardShortcutsKeyFilter final : public QObject {
  Q_OBJECT

 public:
  // `open` shows the window; `isShortcutsWindow` tells the window (a top-level widget) apart.
  KeyboardShortcutsKeyFilter(std::function<void()> open, std::function<bool(const QWidget*)> isShortcutsWindow,
                             QObject* parent = nullptr);

  static bool isSettingsKey(int key, Qt::KeyboardModifiers modifiers);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> open_;
  std::function<bool(const QWidget*)> isShortcutsWindow_;
};

}  // namespace zq
