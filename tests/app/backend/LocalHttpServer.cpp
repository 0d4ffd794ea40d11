/*
 * Runs an httplib server on its own thread at an ephemeral loopback port and sends every GET and
 * POST to handle(), which counts and records the request, waits while hanging_ is set, then calls
 * the responder or answers 404; the test thread shares that state under mutex_.
 */
#include "tests/app/backend/LocalHttpServer.h"

#include <chrono>

namespace zq::testsupport {

LocalHttpServer::LocalHttpServer() {
  server_.set_keep_alive_max_count(1);
  const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
    handle(request, response);
  };
  server_.Get(".*", handler);
  server_.Post(".*", handler);
  port_ = server_.bind_to_any_port("127.0.0.1");
  // The constructor waits until the listener reports running, so a request made right after
  // construction finds the server up.
  thread_ = std::thread([this]() { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LocalHttpServer::~LocalHttpServer() {
  // Releasing first wakes a handler held by hang(), so stop() and join() can finish.
  release();
  server_.stop();
  thread_.join();
}

void LocalHttpServer::setResponder(Responder responder) {
  std::lock_guard lock(mutex_);
  responder_ = std::move(responder);
}

void LocalHttpServer::hang() {
  std::lock_guard lock(mutex_);
  hanging_ = true;
}

void LocalHttpServer::release() {
  {
    std::lock_guard lock(mutex_);
    hanging_ = false;
  }
  released_.notify_all();
}

int LocalHttpServer::requestCount() const {
  std::lock_guard lock(mutex_);
  return count_;
}

LocalHttpServer::Seen LocalHttpServer::lastRequest() const {
  std::lock_guard lock(mutex_);
  return last_;
}

void LocalHttpServer::handle(const httplib::Request& request, httplib::Response& response) {
  Responder responder;
  {
    std::unique_lock lock(mutex_);
    ++count_;
    last_ = Seen{request.method, request.path, request.body, request.headers};
    released_.wait(lock, [this]() { return !hanging_; });
    responder = responder_;
  }
  if (responder) {
    responder(request, response);
  } else {
    response.status = 404;
  }
}

}  // namespace zq::testsupport
