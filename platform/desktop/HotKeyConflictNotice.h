#pragma once

#include <QSet>
#include <QString>
#include <functional>

#include "platform/desktop/AttentionRequest.h"
#include "platform/desktop/QtAttentionRequest.h"

namespace zq::platform {

class FreedesktopNotifications;

// The Linux form of the critical attention request after a global shortcut could not be
// registered: a tray application usually has no window open to mark, so the desktop shows a
// notification naming the chord, once per chord for the run, with an action that opens the
// "Keyboard Shortcuts" window. Any of our windows on screen is marked urgent as well.
class HotKeyConflictNotice final : public AttentionRequest {
 public:
  static const QString kActionKey;    // "open-keyboard-shortcuts"
  static const QString kActionLabel;  // "Open Keyboard Shortcuts"

  explicit HotKeyConflictNotice(FreedesktopNotifications& notifications);

  // What the notification's action does (set once the window's owner exists).
  void setOpenKeyboardShortcuts(std::function<void()> open) { openKeyboardShortcuts_ = std::move(open); }

  void requestCriticalAttention(const QString& failedShortcut) override;

  static QString summary(const QString& failedShortcut);
  static QString body();

 private:
  FreedesktopNotifications& notifications_;
  QtAttentionRequest windows_;
  std::function<void()> openKeyboardShortcuts_;
  QSet<QString> noticed_;
};

}  // namespace zq::platform
