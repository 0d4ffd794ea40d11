/*
 * Sends notifications to the desktop's notification server over D-Bus and routes the server's
 * action signals back to callbacks. The constructor subscribes to the ActionInvoked and
 * NotificationClosed signals. notify sends an asynchronous Notify call, and only when the reply
 * brings the server's id is the callback stored in shown_ under that id. handleActionInvoked runs
 * that callback when the id and key match, and handleNotificationClosed drops the entry, so shown_
 * holds only notifications with an action that the server has not yet closed.
 */
#include "platform/desktop/FreedesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

#include "platform/foundation/LogLine.h"

namespace zq::platform {
namespace {

// -1: the server decides how long the notification stays (critical ones stay until dismissed).
constexpr int kServerDefaultTimeout = -1;

}  // namespace

const QString FreedesktopNotifications::kService = QStringLiteral("org.freedesktop.Notifications");
const QString FreedesktopNotifications::kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString FreedesktopNotifications::kInterface = QStringLiteral("org.freedesktop.Notifications");

FreedesktopNotifications::FreedesktopNotifications(QString applicationName, QDBusConnection connection, QObject* parent)
    : QObject(parent), applicationName_(std::move(applicationName)), connection_(std::move(connection)) {
  // Signals from the server only: another client on the bus cannot trigger our actions.
  connection_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                      SLOT(handleActionInvoked(uint, QString)));
  connection_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                      SLOT(handleNotificationClosed(uint, uint)));
}

void FreedesktopNotifications::notify(const Notice& notice, std::function<void()> onAction) {
  if (!connection_.isConnected()) {
    logLine(QStringLiteral("[ZQ-Mac][Notifications] No session bus; notification not shown"));
    return;
  }
  QStringList actions;
  // An empty action key sends an empty action list, so the server shows no button.
  if (!notice.actionKey.isEmpty()) actions << notice.actionKey << notice.actionLabel;
  QVariantMap hints;
  // The urgency hint is sent as a byte (D-Bus type y), which is how the notification specification
  // defines it.
  hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(notice.urgency));
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  // Notify's arguments in order: application name, an id to replace (0: a new notification), an
  // empty icon, summary, body, actions as key/label pairs, hints and the timeout.
  call << applicationName_ << uint(0) << QString() << notice.summary << notice.body << actions << hints
       << kServerDefaultTimeout;
  // The watcher is parented to this object, so it goes with it if no reply ever comes; otherwise
  // the lambda frees it with deleteLater.
  auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call), this);
  QPointer<FreedesktopNotifications> self(this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [self, watcher, key = notice.actionKey, onAction = std::move(onAction)]() {
            watcher->deleteLater();
            const QDBusPendingReply<uint> reply = *watcher;
            if (reply.isError()) {
              logLine(QStringLiteral("[ZQ-Mac][Notifications] Notification not shown error=") + reply.error().name());
              return;
            }
            // The server's id is known only from this reply, so an action invoked before the reply
            // arrives finds nothing to run.
            if (self && !key.isEmpty() && onAction) self->shown_[reply.value()] = Pending{key, onAction};
          });
}

void FreedesktopNotifications::handleActionInvoked(uint id, const QString& actionKey) {
  const auto found = shown_.find(id);
  // Signals for ids never stored, such as another client's notifications or ones without an
  // action, or carrying another key, are ignored.
  if (found == shown_.end() || found->second.actionKey != actionKey) return;
  // A copy is run rather than the stored function, so the call stays valid even if shown_ changes
  // while it runs.
  const std::function<void()> onAction = found->second.onAction;
  onAction();
}

// Every close, whatever its reason, forgets the entry.
void FreedesktopNotifications::handleNotificationClosed(uint id, uint) { shown_.erase(id); }

}  // namespace zq::platform
