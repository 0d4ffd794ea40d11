#pragma once

#include <httplib.h>

#include <chrono>

namespace zq::devbackend {

// The HTTP server the dev backend runs on: one request per connection (so stopping never waits
// for an idle keep-alive connection), answered over a ConnectionStream, so a client that closes
// its sending side right after the request still gets its answer, and closed without losing that
// answer to a reset when the client sent more than was read.
class SingleRequestServer final : public httplib::Server {
 public:
  // After answering, how long the client's remaining bytes are read and dropped before closing
  // (closing with unread bytes resets the connection, and a reset can discard the answer).
  static constexpr std::chrono::milliseconds kDrainBeforeClose{200};
  // Most bytes dropped that way; a client sending more than this gets its connection reset.
  static constexpr size_t kDrainMaxBytes = 1u << 20;

 private:
  bool process_and_close_socket(socket_t sock) override;
};

}  // namespace zq::devbackend
