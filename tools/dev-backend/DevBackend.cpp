/*
 * Runs an HTTP server on the loopback host that answers the app's rewrite, professions, feedback
 * and activity requests, plus a probe page and /dev routes for tests. Each POST body is decoded
 * strictly into its wire record, and any refusal becomes a 400 error envelope naming the member.
 * Feedback and activity bodies are kept in bounded lists under mutex_, which also guards the armed
 * faults. /dev/fail-next arms a fault, and a pre-routing handler answers the next matching /api/
 * request with it before any route runs. start binds and then serves on its own thread; stop cuts
 * short any fault delay and stops the server, and the destructor joins that thread.
 */
#include "tools/dev-backend/DevBackend.h"

#include <httplib.h>
#include <sys/socket.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>

#include "app/backend/BackendWireTypes.h"
#include "app/backend/StrictJsonReader.h"
#include "tools/dev-backend/RewritePolish.h"
#include "tools/dev-backend/SingleRequestServer.h"

namespace zq::devbackend {
namespace {

constexpr const char* kJsonType = "application/json";
constexpr const char* kEngine = "dev-polish";
constexpr const char* kInjectedCode = "dev_injected_failure";
constexpr const char* kInjectedMessage = "Injected failure";
// The only categories /api/feedback accepts; any other category, such as "Other", is refused with
// a 400.
constexpr const char* kFeedbackCategories[] = {"Bug", "Feature", "Tweak", "Support"};

std::string compact(const QJsonValue& value) {
  // Keeps a top-level array as an array, so the /dev lists and the kept sizes serialise correctly.
  const QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
  return document.toJson(QJsonDocument::Compact).toStdString();
}

void sendJson(httplib::Response& response, int status, const QJsonValue& body) {
  response.status = status;
  response.set_content(compact(body), kJsonType);
}

// 400 with an error envelope whose message names what was wrong (the member's path and why).
void sendInvalid(httplib::Response& response, const QString& message) {
  sendJson(
      response, 400,
      QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), QStringLiteral("invalid_request")},
                                                        {QStringLiteral("message"), message},
                                                        {QStringLiteral("retryable"), false}}}});
}

// The body of a POST as the record T, or a 400 answered already.
template <typename T>
std::optional<T> decodeBody(const httplib::Request& request, httplib::Response& response) {
  // An absent header reads as an empty string and so fails the check below.
  const std::string contentType = request.get_header_value("Content-Type");
  // A starts-with test, so "application/json; charset=utf-8" passes while "text/plain" does not.
  if (contentType.rfind(kJsonType, 0) != 0) {
    sendInvalid(response, QStringLiteral("Content-Type must be application/json"));
    return std::nullopt;
  }
  Decoded<T> decoded = decodeJson<T>(QByteArray::fromStdString(request.body));
  if (!decoded) {
    // The decoder's description names the member path and the reason, e.g.
    // "prompt.variables.targetsection: missing".
    sendInvalid(response, decoded.error().description());
    return std::nullopt;
  }
  return std::move(decoded).value();
}

// The order here is the order the client receives, from general through marketing.
QList<ProfessionStyleDTO> professions() {
  const auto entry = [](const char* id, const char* label, const char* description) {
    return ProfessionStyleDTO{QString::fromLatin1(id), QString::fromLatin1(label), QString::fromLatin1(description)};
  };
  return {
      entry("general", "General", "Neutral professional writing for broad communication."),
      entry("legal", "Legal", "Precise drafting for contracts, policies, and legal text."),
      entry("medical", "Medical", "Clear, safety-first wording for medical communication."),
      entry("academic", "Academic", "Formal, evidence-oriented scholarly writing."),
      entry("technical", "Technical", "Precise engineering and technical documentation style."),
      // One entry beyond the built-in list, so a refresh visibly changes the catalogue.
      entry("marketing", "Marketing", "Persuasive, audience-focused copy for campaigns and product pages."),
  };
}

// Copies while the caller holds mutex_, so readers get a snapshot that later requests cannot
// change.
QJsonArray toArray(const std::deque<QJsonValue>& list) {
  QJsonArray array;
  for (const QJsonValue& v : list) array.append(v);
  return array;
}

// Range checks run on the full 64-bit value: cutting it to int first lets 2^32 + 200 pass as 200.
template <typename T>
std::optional<T> inRange(std::optional<qint64> value, qint64 low, qint64 high) {
  // Both bounds are inclusive; a missing value is refused like an out-of-range one.
  if (!value || *value < low || *value > high) return std::nullopt;
  return static_cast<T>(*value);
}

}  // namespace

DevBackend::DevBackend() : DevBackend(Limits{}) {}

// The read time-out, body limit and pool size are set before any route is installed or any port is
// bound.
DevBackend::DevBackend(Limits limits) : limits_(limits), server_(std::make_unique<SingleRequestServer>()) {
  server_->set_read_timeout(limits_.readTimeout);
  server_->set_payload_max_length(limits_.maxBodyBytes);
  const size_t workers = limits_.workerThreads;
  // Each request is served by one of workerThreads pooled threads.
  server_->new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
  // The library's default also sets SO_REUSEPORT, which lets a second backend bind a port that is
  // already served and then share its requests; address reuse alone still allows a quick restart.
  server_->set_socket_options([](socket_t sock) {
    const int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  installRoutes();
}

DevBackend::~DevBackend() {
  stop();
  wait();
}

Expected<int, QString> DevBackend::start(int port) {
  // Refused before any bind, so the message carries the out-of-range number itself.
  if (port < 0 || port > 65535) return Unexpected{QStringLiteral("port %1 is out of range").arg(port)};
  // Cleared first, so an errno left over from earlier calls is not reported as the bind's cause.
  errno = 0;
  // Port 0 lets the system choose a free port, and the chosen one is returned; a fixed port
  // returns itself on success and -1 on failure.
  const int bound = port == 0 ? server_->bind_to_any_port(kHost) : (server_->bind_to_port(kHost, port) ? port : -1);
  if (bound <= 0) {
    const int error = errno;
    QString message = QStringLiteral("cannot listen on %1:%2").arg(QString::fromLatin1(kHost)).arg(port);
    if (error == EADDRINUSE) {
      message += QStringLiteral(": the port is already in use");
    } else if (error != 0) {
      message += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    }
    return Unexpected{message};
  }
  port_ = bound;
  // Serving runs on its own thread, so start returns while requests go on being answered.
  thread_ = std::thread([this]() { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return bound;
}

void DevBackend::stop() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so that a delayed fault waiting on stopping_ sees it when woken.
    stopRequested_ = true;
  }
  stopping_.notify_all();
  server_->stop();
}

void DevBackend::wait() {
  // Joining only a joinable thread lets wait run after stop, after a failed start, or twice.
  if (thread_.joinable()) thread_.join();
}

QJsonArray DevBackend::receivedFeedback() const {
  std::lock_guard lock(mutex_);
  return toArray(feedback_.bodies);
}

QJsonArray DevBackend::receivedActivity() const {
  std::lock_guard lock(mutex_);
  return toArray(activity_.bodies);
}

void DevBackend::keep(Kept& list, const QJsonValue& body) {
  // The size is measured on the compact form, outside the lock, so evictions count bytes the same
  // way whatever spacing the client sent.
  const size_t size = compact(body).size();
  std::lock_guard lock(mutex_);
  list.bodies.push_back(body);
  list.sizes.push_back(size);
  list.totalBytes += size;
  // Drops the oldest bodies first. With a limit of 3.5 body sizes, a fourth body of equal size
  // makes 4 > 3.5, so the first goes and three remain. A single body over the limit empties the
  // list.
  while (list.bodies.size() > kMaxKeptBodies || list.totalBytes > limits_.maxKeptBytes) {
    list.totalBytes -= list.sizes.front();
    list.bodies.pop_front();
    list.sizes.pop_front();
  }
}

bool DevBackend::answerFault(const httplib::Request& request, httplib::Response& response) {
  const QString path = QString::fromStdString(request.path);
  if (!path.startsWith(QLatin1String("/api/"))) return false;
  Fault fault;
  {
    std::lock_guard lock(mutex_);
    // Faults are tried in the order they were armed; one without a path matches every /api/ path.
    auto it =
        std::find_if(faults_.begin(), faults_.end(), [&path](const Fault& f) { return !f.path || *f.path == path; });
    if (it == faults_.end()) return false;
    // Copied before the count drops, because the erase below invalidates it.
    fault = *it;
    // A count of 2 answers two requests and then removes the fault, so the third request reaches
    // its route.
    if (--it->remaining <= 0) faults_.erase(it);
  }
  if (fault.delayMs > 0) {
    std::unique_lock lock(mutex_);
    // The wait ends early once stop sets stopRequested_, so shutting down is never held up by an
    // armed delay.
    stopping_.wait_for(lock, std::chrono::milliseconds(fault.delayMs), [this]() { return stopRequested_; });
  }
  response.status = fault.status;
  if (fault.bodyKind == QLatin1String("string")) {
    response.set_content(compact(QJsonObject{{QStringLiteral("error"), QString::fromLatin1(kInjectedMessage)}}),
                         kJsonType);
  } else if (fault.bodyKind == QLatin1String("non-json")) {
    response.set_content("<html><body>Bad gateway</body></html>", "text/html");
  } else if (fault.bodyKind == QLatin1String("empty")) {
    response.set_content("", "text/plain");
  } else {
    // The "object" kind sends only the code; the message and retryable flag are left to the
    // client's own handling of the status.
    response.set_content(
        compact(QJsonObject{
            {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), QString::fromLatin1(kInjectedCode)}}}}),
        kJsonType);
  }
  return true;
}

void DevBackend::installRoutes() {
  httplib::Server& s = *server_;

  // Runs before routing, so an armed fault answers any /api/ request; every other path goes on to
  // its route.
  s.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
    return answerFault(request, response) ? httplib::Server::HandlerResponse::Handled
                                          : httplib::Server::HandlerResponse::Unhandled;
  });

  // One line per request: method, path, status and sizes; bodies carry people's text and stay out.
  s.set_logger([](const httplib::Request& request, const httplib::Response& response) {
    // Flushed at once so the lines show up promptly even when stdout is a pipe.
    std::printf("[dev-backend] %s %s -> %d (in %zu bytes, out %zu bytes)\n", request.method.c_str(),
                request.path.c_str(), response.status, request.body.size(), response.body.size());
    std::fflush(stdout);
  });

  s.Post("/api/rewrite", [](const httplib::Request& request, httplib::Response& response) {
    const auto body = decodeBody<RewriteV2RequestDTO>(request, response);
    if (!body) return;
    // The version is checked before the engine, so a request wrong in both is refused for its
    // version.
    if (body->version != QLatin1String(RewriteV2RequestDTO::kVersion)) {
      return sendInvalid(response, QStringLiteral("version: expected \"2\""));
    }
    if (body->engine != QLatin1String(RewriteV2RequestDTO::kEngine)) {
      return sendInvalid(response, QStringLiteral("engine: expected \"openai\""));
    }
    RewriteV2ResponseDTO answer;
    answer.version = QString::fromLatin1(RewriteV2RequestDTO::kVersion);
    answer.engine = QString::fromLatin1(kEngine);
    // Only the target section is rewritten; the other prompt variables and the verbosity do not
    // change the answer.
    answer.response.rewrite = RewritePolish::apply(body->prompt.variables.targetsection);
    sendJson(response, 200, answer.toJson());
  });

  s.Get("/api/professions", [](const httplib::Request& request, httplib::Response& response) {
    // A matching If-None-Match gets a 304 with no body; any other value, or none, gets the full
    // catalogue.
    if (request.get_header_value("If-None-Match") == kProfessionsVersion) {
      response.status = 304;
      return;
    }
    ProfessionsResponseDTO answer;
    answer.version = QString::fromLatin1(kProfessionsVersion);
    answer.defaultProfession = QStringLiteral("general");
    answer.professions = professions();
    sendJson(response, 200, answer.toJson());
  });

  s.Post("/api/feedback", [this](const httplib::Request& request, httplib::Response& response) {
    const auto body = decodeBody<FeedbackRequestDTO>(request, response);
    if (!body) return;
    if (std::none_of(std::begin(kFeedbackCategories), std::end(kFeedbackCategories),
                     [&body](const char* c) { return body->category == QLatin1String(c); })) {
      return sendInvalid(response, QStringLiteral("category: expected \"Bug\", \"Feature\", \"Tweak\" or \"Support\""));
    }
    // Keeps the record re-encoded from its decoded form, so what /dev/feedback returns does not
    // depend on how the client laid out its JSON.
    keep(feedback_, body->toJson());
    sendJson(response, 200, FeedbackResponseDTO{QStringLiteral("received")}.toJson());
  });

  s.Post("/api/activity", [this](const httplib::Request& request, httplib::Response& response) {
    const auto body = decodeBody<ActivityEventDTO>(request, response);
    if (!body) return;
    keep(activity_, body->toJson());
    sendJson(response, 200, QJsonObject{{QStringLiteral("status"), QStringLiteral("accepted")}});
  });

  // Answers with status 200 whatever the request carries.
  s.Get("/hotspot-detect.html", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("<HTML><HEAD><TITLE>Success</TITLE></HEAD><BODY>Success</BODY></HTML>", "text/html");
  });

  s.Get("/dev/feedback",
        [this](const httplib::Request&, httplib::Response& response) { sendJson(response, 200, receivedFeedback()); });
  s.Get("/dev/activity",
        [this](const httplib::Request&, httplib::Response& response) { sendJson(response, 200, receivedActivity()); });

  s.Post("/dev/fail-next", [this](const httplib::Request& request, httplib::Response& response) {
    // A body that is not a JSON object is refused here, before any member is read.
    const Decoded<QJsonObject> object = StrictJsonReader::parseObject(QByteArray::fromStdString(request.body));
    if (!object) return sendInvalid(response, object.error().description());
    StrictJsonReader in{QJsonValue(object.value())};
    // A missing status is recorded in the reader as "status: missing" and refused at the check
    // below.
    const qint64 status = in.integer(QStringLiteral("status"));
    const QString bodyKind = in.optionalString(QStringLiteral("body")).value_or(QStringLiteral("object"));
    const std::optional<qint64> count = in.optionalInteger(QStringLiteral("count"));
    const std::optional<qint64> delayMs = in.optionalInteger(QStringLiteral("delayMs"));
    Fault fault;
    fault.path = in.optionalString(QStringLiteral("path"));
    fault.bodyKind = bodyKind;
    // Each check runs only while the reader is still ok, so the answer names just the first bad
    // member, in the order status, body, count, delayMs.
    if (in.ok()) {
      if (const auto v = inRange<int>(status, 100, 999)) {
        fault.status = *v;
      } else {
        in.fail(QStringLiteral("status"), QStringLiteral("expected 100 to 999"));
      }
    }
    static const QStringList kinds{QStringLiteral("object"), QStringLiteral("string"), QStringLiteral("non-json"),
                                   QStringLiteral("empty")};
    if (in.ok() && !kinds.contains(fault.bodyKind)) {
      in.fail(QStringLiteral("body"), QStringLiteral("expected \"object\", \"string\", \"non-json\" or \"empty\""));
    }
    if (in.ok()) {
      // An absent count means one request; zero and negative counts are refused.
      if (const auto v = inRange<int>(count.value_or(1), 1, std::numeric_limits<int>::max())) {
        fault.remaining = *v;
      } else {
        in.fail(QStringLiteral("count"), QStringLiteral("expected 1 to %1").arg(std::numeric_limits<int>::max()));
      }
    }
    if (in.ok()) {
      // An absent delay means none; the delay is capped at kMaxFaultDelayMs.
      if (const auto v = inRange<int>(delayMs.value_or(0), 0, kMaxFaultDelayMs)) {
        fault.delayMs = *v;
      } else {
        in.fail(QStringLiteral("delayMs"), QStringLiteral("expected 0 to %1").arg(kMaxFaultDelayMs));
      }
    }
    // Nothing is armed when any member failed.
    if (!in.ok()) return sendInvalid(response, in.error()->description());
    {
      std::lock_guard lock(mutex_);
      // Appended last, so it only matches after every fault armed before it has been used up or
      // has missed.
      faults_.push_back(fault);
    }
    sendJson(response, 200, QJsonObject{{QStringLiteral("status"), QStringLiteral("armed")}});
  });
}

}  // namespace zq::devbackend
