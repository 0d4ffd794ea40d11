/*
 * Serves the freedesktop notification interface for tests on a session-bus connection of its own.
 * The constructor exports this object's slots at the standard path and claims the service name.
 * Notify records each call under a new id. invokeAction emits ActionInvoked on that same
 * connection, so the client under test sees an action arrive from the server. The destructor
 * releases the name and the object, then drops the connection.
 */
#include "tests/integration/hotkeys/TestNotificationServer.h"

#include <QDBusMessage>

namespace zq::testsupport {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

}  // namespace

TestNotificationServer::TestNotificationServer()
    : connection_(
          QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("zq-test-notification-server"))) {
  // True only if connecting, exporting and claiming the name all succeed; `&&` skips registration
  // when the connection failed.
  serving_ = connection_.isConnected() && connection_.registerObject(kPath, this, QDBusConnection::ExportAllSlots) &&
             connection_.registerService(kService);
}

TestNotificationServer::~TestNotificationServer() {
  connection_.unregisterService(kService);
  connection_.unregisterObject(kPath);
  QDBusConnection::disconnectFromBus(connection_.name());
}

uint TestNotificationServer::Notify(const QString& applicationName, uint, const QString&, const QString& summary,
                                    const QString& body, const QStringList& actions, const QVariantMap& hints, int) {
  // Ids follow the call count, starting at 1: the third Notify answers 3. replacesId is ignored,
  // so every call gets a fresh id.
  const uint id = static_cast<uint>(calls_.size()) + 1;
  calls_.push_back(Call{applicationName, summary, body, actions, hints, id});
  return id;
}

QStringList TestNotificationServer::GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

// Closing leaves the recorded call in place.
void TestNotificationServer::CloseNotification(uint) {}

void TestNotificationServer::invokeAction(uint id, const QString& actionKey) {
  QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
  signal << id << actionKey;
  connection_.send(signal);
}

}  // namespace zq::testsupport
