// zenquill-dev-backend: the local stand-in for the rewrite service, answering the "dev"
// environment on http://127.0.0.1:4000 (or --port N). Stops on SIGINT or SIGTERM.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tools/dev-backend/DevBackend.h"

namespace {

void usage(FILE* out) { std::fprintf(out, "usage: zenquill-dev-backend [--port N]   (default port 4000)\n"); }

}  // namespace

int main(int argc, char** argv) {
  int port = zq::devbackend::DevBackend::kDefaultPort;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      usage(stdout);
      return 0;
    }
    std::string value;
    if (arg == "--port" && i + 1 < argc) {
      value = argv[++i];
    } else if (arg.rfind("--port=", 0) == 0) {
      value = arg.substr(7);
    } else {
      std::fprintf(stderr, "zenquill-dev-backend: unknown argument '%s'\n", arg.c_str());
      usage(stderr);
      return 2;
    }
    char* end = nullptr;
    const long parsed = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || parsed < 1 || parsed > 65535) {
      std::fprintf(stderr, "zenquill-dev-backend: --port needs a number from 1 to 65535\n");
      return 2;
    }
    port = static_cast<int>(parsed);
  }

  // Signals are taken by a thread of our own (sigwait), so stopping never runs in a signal handler.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  zq::devbackend::DevBackend backend;
  const auto bound = backend.start(port);
  if (!bound) {
    std::fprintf(stderr, "zenquill-dev-backend: %s\n", bound.error().toLocal8Bit().constData());
    return 1;
  }
  std::printf("zenquill-dev-backend listening on http://%s:%d\n", zq::devbackend::DevBackend::kHost, bound.value());
  std::fflush(stdout);

  std::thread signalWaiter([&backend, stopSignals]() {
    int received = 0;
    sigwait(&stopSignals, &received);
    backend.stop();
  });
  backend.wait();
  // The server may also stop on its own; wake the waiter so it can be joined.
  pthread_kill(signalWaiter.native_handle(), SIGTERM);
  signalWaiter.join();
  return 0;
}
