/*
 * Finds this process's login-manager session on D-Bus and emits sessionBecameActive when its
 * Active property turns from false to true. create checks the bus and the login manager, asks the
 * manager for the pid's session path with a blocking call bounded by kCallTimeoutMs, reads Active
 * once to seed active_, and subscribes to the session's PropertiesChanged. Any failure there
 * yields no monitor. Later changes reach handlePropertiesChanged, which takes the value from the
 * signal or reads it again, and update emits only on the false-to-true edge.
 */
#include "platform/desktop/LoginSessionMonitor.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

namespace zq::platform {
namespace {

const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kActive = QStringLiteral("Active");

}  // namespace

std::unique_ptr<LoginSessionMonitor> LoginSessionMonitor::create(QDBusConnection bus, qint64 processIdentifier) {
  if (!bus.isConnected()) return nullptr;
  const QString service = QString::fromLatin1(kService);
  if (!bus.interface() || !bus.interface()->isServiceRegistered(service).value()) return nullptr;
  // A pid of 0 or below means this process.
  const qint64 pid = processIdentifier > 0 ? processIdentifier : QCoreApplication::applicationPid();
  QDBusMessage call =
      QDBusMessage::createMethodCall(service, kManagerPath, kManagerInterface, QStringLiteral("GetSessionByPID"));
  call << static_cast<quint32>(pid);
  const QDBusReply<QDBusObjectPath> reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
  if (!reply.isValid() || reply.value().path().isEmpty()) return nullptr;

  std::unique_ptr<LoginSessionMonitor> monitor(new LoginSessionMonitor(bus, reply.value().path()));
  bool active = false;
  // A failed read leaves active_ false, so a later report of true emits.
  if (monitor->readActive(active)) monitor->active_ = active;
  if (!bus.connect(service, monitor->sessionPath_, kPropertiesInterface, QStringLiteral("PropertiesChanged"),
                   monitor.get(), SLOT(handlePropertiesChanged(QString, QVariantMap, QStringList)))) {
    return nullptr;
  }
  return monitor;
}

LoginSessionMonitor::LoginSessionMonitor(QDBusConnection bus, QString sessionPath)
    : bus_(std::move(bus)), sessionPath_(std::move(sessionPath)) {}

bool LoginSessionMonitor::readActive(bool& active) const {
  QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), sessionPath_, kPropertiesInterface,
                                                     QStringLiteral("Get"));
  call << kSessionInterface << kActive;
  const QDBusReply<QDBusVariant> reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
  if (!reply.isValid()) return false;
  const QVariant value = reply.value().variant();
  if (value.typeId() != QMetaType::Bool) return false;
  active = value.toBool();
  return true;
}

void LoginSessionMonitor::handlePropertiesChanged(const QString& interfaceName, const QVariantMap& changed,
                                                  const QStringList& invalidated) {
  if (interfaceName != kSessionInterface) return;
  if (changed.contains(kActive)) {
    update(changed.value(kActive).toBool());
  } else if (invalidated.contains(kActive)) {
    bool active = false;
    if (readActive(active)) update(active);
  }
}

void LoginSessionMonitor::update(bool active) {
  // Repeated reports of true emit once: true, true emits on the first only.
  const bool becameActive = active && !active_;
  active_ = active;
  if (becameActive) Q_EMIT sessionBecameActive();
}

}  // namespace zq::platform
