/*
 * Adapts one accepted socket to httplib::Stream. Reads go through a 4096-byte buffer that a single
 * recv refills only once it is empty and the socket polls readable. Writes wait for room and then
 * make a single send. Both waits go through waitFor, using the read or the write time-out. The
 * address getters fill ip and port from getpeername or getsockname.
 */
#include "tools/dev-backend/ConnectionStream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zq::devbackend {

namespace {

// Fills ip and port only for IPv4 and IPv6 addresses; for any other family port is left as it was
// and ip becomes the empty string.
void addressOf(const sockaddr_storage& address, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  ip = text;
}

}  // namespace

ConnectionStream::ConnectionStream(socket_t socket, std::chrono::microseconds readTimeout,
                                   std::chrono::microseconds writeTimeout)
    : socket_(socket), readTimeout_(readTimeout), writeTimeout_(writeTimeout) {}

bool ConnectionStream::waitFor(short event, std::chrono::microseconds wait) const {
  pollfd descriptor{socket_, event, 0};
  // Rounds up to whole milliseconds, so a wait of 300 microseconds polls for 1 ms instead of 0,
  // which would return at once.
  const int milliseconds = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
  int ready = 0;
  do {
    ready = ::poll(&descriptor, 1, milliseconds);
  } while (ready < 0 && errno == EINTR);
  // The end of the client's data, or an error, counts as readable: the read then says which.
  return ready > 0;
}

// Bytes already in the buffer count as readable without touching the socket.
bool ConnectionStream::is_readable() const { return bufferStart_ < bufferEnd_ || waitFor(POLLIN, readTimeout_); }

// Only whether the socket takes data: a client that has sent its last byte is not gone.
bool ConnectionStream::is_writable() const { return waitFor(POLLOUT, writeTimeout_); }

ssize_t ConnectionStream::read(char* ptr, size_t size) {
  if (bufferStart_ == bufferEnd_) {
    // Returns -1 when the read time-out passes with nothing to read; a 0 from recv (the client
    // closed its side) is passed on as is.
    if (!waitFor(POLLIN, readTimeout_)) return -1;
    ssize_t got = 0;
    do {
      got = ::recv(socket_, buffer_.data(), buffer_.size(), 0);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return got;
    bufferStart_ = 0;
    bufferEnd_ = static_cast<size_t>(got);
  }
  // Serves at most what is buffered, so a one-byte read takes one byte and leaves the rest for the
  // next call without another recv.
  const size_t taken = std::min(size, bufferEnd_ - bufferStart_);
  std::memcpy(ptr, buffer_.data() + bufferStart_, taken);
  bufferStart_ += taken;
  return static_cast<ssize_t>(taken);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
  if (!is_writable()) return -1;
  ssize_t sent = 0;
  do {
    // One send only: the count returned may be less than size, and the caller writes the rest.
    sent = ::send(socket_, ptr, size, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  // On failure ip and port keep whatever the caller passed in.
  if (::getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) addressOf(address, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) addressOf(address, ip, port);
}

}  // namespace zq::devbackend
