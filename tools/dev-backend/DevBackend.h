#pragma once

#include <QJsonArray>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "app/backend/Expected.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace zq::devbackend {

// The local stand-in for the rewrite service (the "dev" environment): the four API endpoints in
// the exact wire format, strict about what it receives (a malformed body answers 400 with an
// error envelope naming the member), plus a few development endpoints:
//   GET  /hotspot-detect.html  the connectivity probe page (200)
//   GET  /dev/feedback         the feedback bodies received so far (JSON array)
//   GET  /dev/activity         the usage events received so far (JSON array)
//   POST /dev/fail-next        make the next matching API requests fail:
//        {"status": 503,             required, the HTTP status to answer
//         "body": "object",          optional: "object" ({"error": {"code": "dev_injected_failure"}}),
//                                    "string" ({"error": "Injected failure"}), "non-json", "empty";
//                                    default "object"
//         "count": 1,                optional, how many requests it applies to (default 1)
//         "delayMs": 0,              optional, wait this long before answering (default 0)
//         "path": "/api/rewrite"}    optional, only requests to this path (default: every /api/ path)
//        Faults queue up; each request takes the first that matches it.
// It listens on 127.0.0.1 only and answers one request per connection, also to a client that
// closes its sending side after the request. A body above the size limit answers 413; a
// connection that sends nothing for the read time-out is closed.
class DevBackend {
 public:
  static constexpr int kDefaultPort = 4000;
  static constexpr const char* kHost = "127.0.0.1";
  static constexpr const char* kProfessionsVersion = "dev-professions-1";
  // Received bodies kept for inspection; older ones are forgotten beyond this.
  static constexpr size_t kMaxKeptBodies = 1000;
  // No injected delay lasts longer than this.
  static constexpr int kMaxFaultDelayMs = 120'000;

  struct Limits {
    // How long a connection may send nothing before it is closed.
    std::chrono::milliseconds readTimeout{3000};
    // Far above the largest rewrite request: a 5 MB document sent as context and selection,
    // with JSON escaping, stays under 16 MB.
    size_t maxBodyBytes = 32u << 20;
    // Total size of the feedback bodies, and of the activity bodies, kept for inspection.
    size_t maxKeptBytes = 16u << 20;
    // Connections served at once, so a few slow clients cannot take every one.
    size_t workerThreads = 32;
  };

  DevBackend();
  explicit DevBackend(Limits limits);
  ~DevBackend();
  DevBackend(const DevBackend&) = delete;
  DevBackend& operator=(const DevBackend&) = delete;

  // Binds 127.0.0.1:port (0 picks a free port) and serves on a thread of its own. Answers the
  // bound port, or why it could not bind.
  Expected<int, QString> start(int port);
  // Stops serving; waits cut short by an injected delay end at once.
  void stop();
  // Blocks until the server stops.
  void wait();
  int port() const { return port_; }

  QJsonArray receivedFeedback() const;
  QJsonArray receivedActivity() const;

 private:
  struct Kept {
    std::deque<QJsonValue> bodies;
    std::deque<size_t> sizes;
    size_t totalBytes = 0;
  };
  struct Fault {
    int status = 500;
    QString bodyKind;
    int remaining = 1;
    int delayMs = 0;
    std::optional<QString> path;
  };

  void installRoutes();
  // Answers an injected fault for this request when one matches; true when it did.
  bool answerFault(const httplib::Request& request, httplib::Response& response);
  void keep(Kept& list, const QJsonValue& body);

  const Limits limits_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable stopping_;
  bool stopRequested_ = false;
  std::deque<Fault> faults_;
  Kept feedback_;
  Kept activity_;
};

}  // namespace zq::devbackend
