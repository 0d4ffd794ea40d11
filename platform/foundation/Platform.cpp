/*
 * Holds the installed Platform in one process-wide atomic pointer; install stores it without
 * taking ownership, and current aborts with a message to stderr when none is set.
 */
#include "platform/foundation/Platform.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace zq::platform {
namespace {
std::atomic<Platform*> gPlatform{nullptr};
}

Platform& Platform::current() {
  Platform* p = gPlatform.load();
  if (p == nullptr) {
    std::fputs("zenquill: no Platform installed before first use of a shared service\n", stderr);
    std::abort();
  }
  return *p;
}

void Platform::install(Platform* platform) { gPlatform.store(platform); }

bool Platform::isInstalled() { return gPlatform.load() != nullptr; }

}  // namespace zq::platform
