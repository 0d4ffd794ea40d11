/*
 * Turns a failed global-shortcut registration into urgent window marking through
 * QtAttentionRequest plus a critical desktop notification. requestCriticalAttention marks windows
 * at every call, but notifies only the first time a chord is seen, tracked in noticed_. Picking
 * the notification's action calls whatever setOpenKeyboardShortcuts installed.
 */
#include "platform/desktop/HotKeyConflictNotice.h"

#include "platform/desktop/FreedesktopNotifications.h"
#include "platform/foundation/LogLine.h"

namespace zq::platform {

const QString HotKeyConflictNotice::kActionKey = QStringLiteral("open-keyboard-shortcuts");
const QString HotKeyConflictNotice::kActionLabel = QStringLiteral("Open Keyboard Shortcuts");

HotKeyConflictNotice::HotKeyConflictNotice(FreedesktopNotifications& notifications) : notifications_(notifications) {}

QString HotKeyConflictNotice::summary(const QString& failedShortcut) {
  return QStringLiteral("Zenquill cannot use %1").arg(failedShortcut);
}

QString HotKeyConflictNotice::body() {
  return QStringLiteral("Another program already uses this shortcut. Choose a different one in Keyboard Shortcuts.");
}

void HotKeyConflictNotice::requestCriticalAttention(const QString& failedShortcut) {
  // Windows are marked on every request, repeated chords included.
  windows_.requestCriticalAttention(failedShortcut);
  // Shortcuts are registered again at every change; a chord that stays taken is told once.
  if (noticed_.contains(failedShortcut)) return;
  noticed_.insert(failedShortcut);
  logLine(QStringLiteral("[ZQ-Mac][Hotkeys] Notifying that another program holds ") + failedShortcut);
  FreedesktopNotifications::Notice notice;
  notice.summary = summary(failedShortcut);
  notice.body = body();
  notice.actionKey = kActionKey;
  notice.actionLabel = kActionLabel;
  notice.urgency = FreedesktopNotifications::kCriticalUrgency;
  // The opener is read when the action fires, so one set after sending still applies. The lambda
  // captures this, so this object must outlive the notification's stored callbacks.
  notifications_.notify(notice, [this]() {
    if (openKeyboardShortcuts_) openKeyboardShortcuts_();
  });
}

}  // namespace zq::platform
