#pragma once

#include <httplib.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace zq::testsupport {

// A real HTTP server on an ephemeral 127.0.0.1 port for one test. Every request is answered by
// `respond` (settable before requests are made) and the last one is kept for inspection.
class LocalHttpServer {
 public:
  using Responder = std::function<void(const httplib::Request&, httplib::Response&)>;

  struct Seen {
    std::string method;
    std::string path;
    std::string body;
    httplib::Headers headers;
  };

  LocalHttpServer();
  ~LocalHttpServer();

  int port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

  void setResponder(Responder responder);
  // Answers nothing until release() (or the end of the test): a server that hangs.
  void hang();
  void release();

  int requestCount() const;
  Seen lastRequest() const;

 private:
  void handle(const httplib::Request& request, httplib::Response& response);

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool hanging_ = false;
  Responder responder_;
  int count_ = 0;
  Seen last_;
};

}  // namespace zq::testsupport
