#pragma once

#include <httplib.h>

#include <array>
#include <chrono>
#include <string>

namespace zq::devbackend {

// One accepted connection as the HTTP server's stream. Unlike the library's own stream it stays
// writable once the client has closed its sending side: a client that shuts down its half after
// the request (some HTTP clients and test tools do) still waits for the answer. Reads wait at
// most the read time-out for data, writes at most the write time-out for room; a client gone
// for good fails the write without a SIGPIPE.
class ConnectionStream final : public httplib::Stream {
 public:
  // Bytes read from the socket at once; header lines are read a byte at a time from this.
  static constexpr size_t kReadBufferBytes = 4096;

  ConnectionStream(socket_t socket, std::chrono::microseconds readTimeout, std::chrono::microseconds writeTimeout);

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return socket_; }

 private:
  // Whether the socket has the event within the wait (a poll that EINTR cut short goes on).
  bool waitFor(short event, std::chrono::microseconds wait) const;

  socket_t socket_;
  std::chrono::microseconds readTimeout_;
  std::chrono::microseconds writeTimeout_;
  std::array<char, kReadBufferBytes> buffer_{};
  size_t bufferStart_ = 0;
  size_t bufferEnd_ = 0;
};

}  // namespace zq::devbackend
