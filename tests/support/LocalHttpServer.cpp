#include "tests/support/LocalHttpServer.h"

namespace zq::testsupport {

LocalHttpServer::LocalHttpServer() {
  // More than one request per connection would make every stop wait for the keep-alive time-out.
  server_.set_keep_alive_max_count(1);
  const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
    handle(request, response);
  };
  server_.Get(".*", handler);
  server_.Post(".*", handler);
  // The socket listens from here on: clients can connect before the accept loop runs.
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this]() {
    server_.listen_after_bind();
    listenReturned_ = true;
  });
}

LocalHttpServer::~LocalHttpServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  released_.notify_all();
  // stop() does nothing before the accept loop has started, and the loop would then run forever:
  // wait for it to start (or for listening to have failed).
  while (!server_.is_running() && !listenReturned_) std::this_thread::yield();
  server_.stop();
  thread_.join();
}

void LocalHttpServer::setResponder(Responder responder) {
  std::lock_guard lock(mutex_);
  responder_ = std::move(responder);
}

void LocalHttpServer::script(std::initializer_list<int> statuses, int fallback) {
  std::lock_guard lock(mutex_);
  scripted_ = true;
  script_.assign(statuses.begin(), statuses.end());
  fallback_ = fallback;
}

void LocalHttpServer::hang() {
  std::lock_guard lock(mutex_);
  hanging_ = true;
}

void LocalHttpServer::release() {
  {
    std::lock_guard lock(mutex_);
    hanging_ = false;
    ++releases_;
  }
  released_.notify_all();
}

int LocalHttpServer::requestCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(seen_.size());
}

LocalHttpServer::Seen LocalHttpServer::lastRequest() const {
  std::lock_guard lock(mutex_);
  return seen_.empty() ? Seen{} : seen_.back();
}

std::vector<LocalHttpServer::Seen> LocalHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

void LocalHttpServer::handle(const httplib::Request& request, httplib::Response& response) {
  Responder responder;
  std::optional<int> status;
  {
    std::unique_lock lock(mutex_);
    seen_.push_back(Seen{request.method, request.path, request.body, request.headers});
    if (scripted_) {
      status = fallback_;
      if (!script_.empty()) {
        status = script_.front();
        script_.pop_front();
      }
    }
    if (hanging_ || status == kNoAnswer) {
      const int arrivedAt = releases_;
      released_.wait(lock, [this, arrivedAt]() { return stopping_ || releases_ != arrivedAt; });
    }
    responder = responder_;
  }
  if (status) {
    response.status = *status == kNoAnswer ? kStatusAfterNoAnswer : *status;
  } else if (responder) {
    responder(request, response);
  } else {
    response.status = 404;
  }
}

}  // namespace zq::testsupport
