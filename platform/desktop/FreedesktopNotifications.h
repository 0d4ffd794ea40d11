#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <map>

namespace zq::platform {

// A client of the desktop's notification server (org.freedesktop.Notifications on the session
// bus): shows a notification with one action and calls back when the person picks that action.
// Calls never block: a session without a notification server simply shows nothing.
class FreedesktopNotifications final : public QObject {
  Q_OBJECT

 public:
  static const QString kService;    // "org.freedesktop.Notifications"
  static const QString kPath;       // "/org/freedesktop/Notifications"
  static const QString kInterface;  // "org.freedesktop.Notifications"
  // The urgency hint's levels.
  static constexpr uchar kCriticalUrgency = 2;

  struct Notice {
    QString summary;
    QString body;
    QString actionKey;    // empty: no action
    QString actionLabel;  // what the action's button says
    uchar urgency = 1;
  };

  // `applicationName` is the name the server shows the notification under.
  explicit FreedesktopNotifications(QString applicationName, QDBusConnection connection = QDBusConnection::sessionBus(),
                                    QObject* parent = nullptr);

  // Sends the notification; `onAction` runs (on this thread) when the person picks its action.
  void notify(const Notice& notice, std::function<void()> onAction);

 private Q_SLOTS:
  void handleActionInvoked(uint id, const QString& actionKey);
  void handleNotificationClosed(uint id, uint reason);

 private:
  struct Pending {
    QString actionKey;
    std::function<void()> onAction;
  };

  QString applicationName_;
  QDBusConnection connection_;
  // Notifications on screen that carry an action, by the server's id.
  std::map<uint, Pending> shown_;
};

}  // namespace zq::platform
