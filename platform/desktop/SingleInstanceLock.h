#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "platform/foundation/Scheduler.h"

namespace zq::platform {

// One copy per user of an application: the first copy holds a lock file and listens on a local
// socket beside it, both in the user's runtime folder; a later copy finds the first one's process
// through the lock and asks it over the socket to come forward.
//
// The socket only accepts connections from this user, and the first copy acts on nothing but its
// fixed requests, so another local user cannot drive it.
class SingleInstanceLock final : public QObject {
  Q_OBJECT

 public:
  // What a later copy asks of the first one.
  enum class Request {
    activate,               // come forward
    openKeyboardShortcuts,  // come forward with the "Keyboard Shortcuts" window
  };

  // How long a later copy waits for the first copy to confirm an activation request.
  static constexpr Millis kActivationReplyTimeout{1000};
  // How long the first copy keeps a connection that has not sent a complete request.
  static constexpr Millis kPeerIdleTimeout{1000};
  // Requests are one short line; anything longer is not ours.
  static constexpr qsizetype kMaxRequestBytes = 64;

  // Tries to become the first copy of `name` at once. `directory` defaults to the runtime folder.
  explicit SingleInstanceLock(const QString& name, const QString& directory = QString(), QObject* parent = nullptr);
  ~SingleInstanceLock() override;

  // True when this process holds the lock (and listens for activation requests).
  bool isPrimary() const { return primary_; }
  // The process that holds the lock when it is another one; read afresh on every call.
  std::optional<qint64> primaryProcessIdentifier() const;
  // From a later copy: sends `request` to the first copy and waits (blocking, bounded) for its
  // confirmation. Answers whether the first copy confirmed.
  bool requestActivation(Request request = Request::activate);

  QString lockFilePath() const { return lockPath_; }
  QString socketPath() const { return socketPath_; }

 Q_SIGNALS:
  // On the first copy: a later copy asked it to come forward.
  void activationRequested();
  // On the first copy: a later copy asked for the "Keyboard Shortcuts" window.
  void keyboardShortcutsRequested();

 private:
  void startListening();
  void handleConnection();

  QString lockPath_;
  QString socketPath_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
  bool primary_ = false;
};

}  // namespace zq::platform
