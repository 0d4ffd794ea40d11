#include "app/shell/DeveloperToolsToggleFilter.h"

#include <QKeyEvent>

namespace zq {

DeveloperToolsToggleFilter::DeveloperToolsToggleFilter(std::function<void()> onToggle, QObject* parent)
    : QObject(parent), onToggle_(std::move(onToggle)) {}

bool DeveloperToolsToggleFilter::isToggle(int key, Qt::KeyboardModifiers modifiers) {
  // Super is the command key here; Fn never reaches X clients (keyboards that need it for F11
  // have applied it already). Caps Lock, Num Lock and keypad flags do not matter.
  constexpr Qt::KeyboardModifiers kConsidered =
      Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  return key == Qt::Key_F11 && (modifiers & kConsidered) == Qt::MetaModifier;
}

bool DeveloperToolsToggleFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (isToggle(key->key(), key->modifiers())) {
      if (onToggle_) onToggle_();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zq
