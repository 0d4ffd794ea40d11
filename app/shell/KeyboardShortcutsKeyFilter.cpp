/*
 * Opens the keyboard-shortcuts window when Ctrl+, is pressed in any widget of this application and
 * swallows the key. Inside that window the key passes on.
 */
#include "app/shell/KeyboardShortcutsKeyFilter.h"

#include <QKeyEvent>
#include <QWidget>

namespace zq {

KeyboardShortcutsKeyFilter::KeyboardShortcutsKeyFilter(std::function<void()> open,
                                                       std::function<bool(const QWidget*)> isShortcutsWindow,
                                                       QObject* parent)
    : QObject(parent), open_(std::move(open)), isShortcutsWindow_(std::move(isShortcutsWindow)) {}

bool KeyboardShortcutsKeyFilter::isSettingsKey(int key, Qt::KeyboardModifiers modifiers) {
  // Caps Lock, Num Lock and keypad flags do not matter; any other modifier makes another chord.
  constexpr Qt::KeyboardModifiers kConsidered =
      Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  // For example, Ctrl+Shift+, masks to Control|Shift, which is not Control alone, so it is no
  // match. Ctrl+, with Num Lock on masks to Control and matches.
  return key == Qt::Key_Comma && (modifiers & kConsidered) == Qt::ControlModifier;
}

bool KeyboardShortcutsKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  // Only widgets have a top-level window to compare against the shortcuts window, so the cast
  // below needs this check; key presses to other objects pass on.
  if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QWidget* window = static_cast<QWidget*>(watched)->window();
    if (isSettingsKey(key->key(), key->modifiers()) && !(isShortcutsWindow_ && isShortcutsWindow_(window))) {
      if (open_) open_();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zq
