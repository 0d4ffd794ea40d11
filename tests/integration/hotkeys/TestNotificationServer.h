#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace zq::testsupport {

// A notification server on the session bus, on a connection of its own: records every Notify
// call and can report an action picked on one of them.
class TestNotificationServer final : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Call {
    QString applicationName;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    uint id = 0;
  };

  TestNotificationServer();
  ~TestNotificationServer() override;
  // Whether it owns the server's name on the bus.
  bool isServing() const { return serving_; }
  const std::vector<Call>& calls() const { return calls_; }
  // As if the person picked `actionKey` on notification `id`.
  void invokeAction(uint id, const QString& actionKey);

 public Q_SLOTS:
  uint Notify(const QString& applicationName, uint replacesId, const QString& icon, const QString& summary,
              const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
  QStringList GetCapabilities();
  void CloseNotification(uint id);

 private:
  QDBusConnection connection_;
  bool serving_ = false;
  std::vector<Call> calls_;
};

}  // namespace zq::testsupport
