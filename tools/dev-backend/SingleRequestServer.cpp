/*
 * Overrides the per-connection hook of the httplib server. The socket is wrapped in a
 * ConnectionStream that uses the server's read and write time-outs. At most one request is
 * processed on it. The socket is then half-closed, drained and closed, whether or not an answer
 * was made.
 */
#include "tools/dev-backend/SingleRequestServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "tools/dev-backend/ConnectionStream.h"

namespace zq::devbackend {

namespace {

// The server keeps each time-out as separate seconds and microseconds fields; this joins them into
// one duration.
std::chrono::microseconds duration(time_t seconds, time_t microseconds) {
  return std::chrono::seconds(seconds) + std::chrono::microseconds(microseconds);
}

// Sends what is queued, then reads and drops what the client still sends until it closes, the
// wait runs out or the byte limit is reached, and closes.
void closeAfterAnswer(socket_t sock) {
  ::shutdown(sock, SHUT_WR);
  // The deadline is fixed once, so the whole drain lasts at most kDrainBeforeClose, however many
  // chunks arrive.
  const auto deadline = std::chrono::steady_clock::now() + SingleRequestServer::kDrainBeforeClose;
  std::array<char, 4096> scratch{};
  size_t dropped = 0;
  while (dropped < SingleRequestServer::kDrainMaxBytes) {
    // Rounding up keeps a leftover of, say, 0.4 ms as a 1 ms poll, where 0 would return at once.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd descriptor{sock, POLLIN, 0};
    const int ready = ::poll(&descriptor, 1, static_cast<int>(left.count()));
    // An interrupted poll or recv retries against the same deadline rather than ending the drain.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t got = ::recv(sock, scratch.data(), scratch.size(), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    dropped += static_cast<size_t>(got);
  }
  ::close(sock);
}

}  // namespace

bool SingleRequestServer::process_and_close_socket(socket_t sock) {
  ConnectionStream stream(sock, duration(read_timeout_sec_, read_timeout_usec_),
                          duration(write_timeout_sec_, write_timeout_usec_));
  bool connectionClosed = false;
  // Once the listening socket is invalid, the server is stopping: the request is not processed,
  // but the socket is still drained and closed below.
  const bool answered = svr_sock_ != INVALID_SOCKET && process_request(stream, true, connectionClosed, nullptr);
  closeAfterAnswer(sock);
  return answered;
}

}  // namespace zq::devbackend
