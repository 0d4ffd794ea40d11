#pragma once

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zq::testsupport {

// A real HTTP server on an ephemeral 127.0.0.1 port for one test. Every GET and POST is answered
// by the responder (settable before requests are made) or by a script of statuses; every request is
// kept for inspection. Clients may connect as soon as it is constructed.
class LocalHttpServer {
 public:
  using Responder = std::function<void(const httplib::Request&, httplib::Response&)>;

  // A scripted status for a request that gets no answer until release() or the end of the test;
  // it is then answered with kStatusAfterNoAnswer.
  static constexpr int kNoAnswer = 0;
  static constexpr int kStatusAfterNoAnswer = 503;

  struct Seen {
    std::string method;
    std::string path;
    std::string body;
    httplib::Headers headers;
  };

  LocalHttpServer();
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

  void setResponder(Responder responder);
  // Answers the next requests with these statuses in turn and every later one with `fallback`,
  // in place of the responder.
  void script(std::initializer_list<int> statuses, int fallback);
  // Answers nothing until release() (or the end of the test): a server that hangs.
  void hang();
  // Lets every request held so far (by hang() or kNoAnswer) go on and ends hang().
  void release();

  int requestCount() const;
  Seen lastRequest() const;
  std::vector<Seen> requests() const;

 private:
  void handle(const httplib::Request& request, httplib::Response& response);

  httplib::Server server_;
  std::thread thread_;
  std::atomic<bool> listenReturned_{false};
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  // Counts release() calls: a held request waits until it changes (or the server stops).
  int releases_ = 0;
  bool stopping_ = false;
  bool hanging_ = false;
  Responder responder_;
  bool scripted_ = false;
  std::deque<int> script_;
  int fallback_ = 0;
  std::vector<Seen> seen_;
};

}  // namespace zq::testsupport
