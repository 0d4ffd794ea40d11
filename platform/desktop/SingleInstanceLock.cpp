/*
 * Decides at construction whether this process is the first copy by trying a lock file in a
 * runtime folder. Later copies reach that copy over a local socket beside the lock. Each exchange
 * is one request line out and one fixed reply line back.
 */
#include "platform/desktop/SingleInstanceLock.h"

#include <QDir>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include "platform/foundation/LogLine.h"
#include "platform/foundation/Paths.h"

namespace zq::platform {
namespace {

// Lines are compared whole, newline included, so both copies must use these bytes exactly.
constexpr char kActivateRequest[] = "activate\n";
constexpr char kKeyboardShortcutsRequest[] = "shortcuts\n";
constexpr char kActivateReply[] = "ok\n";

}  // namespace

SingleInstanceLock::SingleInstanceLock(const QString& name, const QString& directory, QObject* parent)
    : QObject(parent) {
  const QString folder = directory.isEmpty() ? Paths::runtimeDir() : directory;
  if (folder.isEmpty()) {
    // Without a private folder there is nowhere safe for the lock and the socket: run alone.
    logLine("[ZQ-Mac][SingleInstance] No private runtime folder; not checking for other copies");
    primary_ = true;
    return;
  }
  QDir().mkpath(folder);
  lockPath_ = QDir(folder).filePath(name + QStringLiteral(".lock"));
  socketPath_ = QDir(folder).filePath(name + QStringLiteral(".socket"));
  lock_ = std::make_unique<QLockFile>(lockPath_);
  // A lock left by a copy that crashed is taken over at once (QLockFile checks that its process
  // still runs); a live copy's lock never goes stale on its own.
  lock_->setStaleLockTime(0);
  primary_ = lock_->tryLock(0);
  if (primary_) startListening();
}

SingleInstanceLock::~SingleInstanceLock() {
  if (server_) server_->close();
  if (primary_ && lock_) lock_->unlock();
}

std::optional<qint64> SingleInstanceLock::primaryProcessIdentifier() const {
  // This check also keeps lock_ unread when no folder was found, since that path sets primary_
  // without a lock.
  if (primary_) return std::nullopt;
  qint64 pid = 0;
  QString host;
  QString application;
  // The identifier comes from the lock file; a failed read or a non-positive value gives nothing.
  if (!lock_->getLockInfo(&pid, &host, &application) || pid <= 0) return std::nullopt;
  return pid;
}

void SingleInstanceLock::startListening() {
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // Only the lock holder gets here, so a socket file that exists is a crashed copy's.
  QLocalServer::removeServer(socketPath_);
  if (!server_->listen(socketPath_)) {
    logLine(QStringLiteral("[ZQ-Mac][SingleInstance] Could not listen for other copies error=") +
            server_->errorString());
    return;
  }
  connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstanceLock::handleConnection);
}

void SingleInstanceLock::handleConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // The socket is the timer's context, so this abort cannot run after the socket is gone.
    QTimer::singleShot(kPeerIdleTimeout, socket, [socket]() { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket]() {
      // Checked before looking for a newline, so a peer that streams bytes without one is cut off
      // rather than buffered.
      if (socket->bytesAvailable() > kMaxRequestBytes) {
        socket->abort();
        return;
      }
      if (!socket->canReadLine()) return;
      const QByteArray line = socket->readLine(kMaxRequestBytes + 1);
      const bool shortcuts = line == QByteArray(kKeyboardShortcutsRequest);
      if (!shortcuts && line != QByteArray(kActivateRequest)) {
        socket->abort();
        return;
      }
      // The reply is flushed before disconnecting so the later copy can read it, and the signal is
      // emitted last.
      socket->write(kActivateReply);
      socket->flush();
      socket->disconnectFromServer();
      if (shortcuts) {
        Q_EMIT keyboardShortcutsRequested();
      } else {
        Q_EMIT activationRequested();
      }
    });
  }
}

bool SingleInstanceLock::requestActivation(Request request) {
  if (primary_) return false;
  QLocalSocket socket;
  socket.connectToServer(socketPath_);
  // Connecting, writing and each read wait get this bound separately, so the whole call can take
  // longer.
  const int timeout = static_cast<int>(kActivationReplyTimeout.count());
  if (!socket.waitForConnected(timeout)) return false;
  socket.write(request == Request::openKeyboardShortcuts ? kKeyboardShortcutsRequest : kActivateRequest);
  if (!socket.waitForBytesWritten(timeout)) return false;
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(timeout)) return false;
    if (socket.bytesAvailable() > kMaxRequestBytes) return false;
  }
  // Only the exact reply line confirms; anything else answers false.
  return socket.readLine(kMaxRequestBytes + 1) == QByteArray(kActivateReply);
}

}  // namespace zq::platform
