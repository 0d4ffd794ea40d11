#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>

namespace zq::platform {

// Watches whether the login manager's session of this process is the active one (the seat's
// foreground session) and announces every change from inactive to active, e.g. after switching
// users or unlocking on a different virtual terminal.
class LoginSessionMonitor final : public QObject {
  Q_OBJECT

 public:
  // How long start-up may wait for the login manager to answer.
  static constexpr int kCallTimeoutMs = 500;
  static constexpr const char* kService = "org.freedesktop.login1";

  // A monitor for this process's session on `bus` (the system bus by default); none when there
  // is no bus, no login manager, or this process belongs to no session.
  static std::unique_ptr<LoginSessionMonitor> create(QDBusConnection bus = QDBusConnection::systemBus(),
                                                     qint64 processIdentifier = 0);

  QString sessionPath() const { return sessionPath_; }
  bool isActive() const { return active_; }

 Q_SIGNALS:
  void sessionBecameActive();

 private Q_SLOTS:
  void handlePropertiesChanged(const QString& interfaceName, const QVariantMap& changed,
                               const QStringList& invalidated);

 private:
  LoginSessionMonitor(QDBusConnection bus, QString sessionPath);
  bool readActive(bool& active) const;
  void update(bool active);

  QDBusConnection bus_;
  QString sessionPath_;
  bool active_ = false;
};

}  // namespace zq::platform
