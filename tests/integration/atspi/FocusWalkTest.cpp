#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include "platform/ax/AtspiSystem.h"
#include "platform/ax/Attribute.h"
#include "platform/x11/X11Workspace.h"
#include "tests/integration/hosts/HostFixture.h"
#include "tests/integration/hosts/HostProcess.h"

using namespace zq::ax;
using zq::platform::X11Workspace;
using zq::testsupport::HostProcess;
using zq::testsupport::kFocusTimeout;
using zq::testsupport::waitUntil;

namespace {

// Keeps a process answering, but slowly: stopped most of the time, running in short slices.
class Throttle {
 public:
  static constexpr std::chrono::milliseconds kStopped{20};
  static constexpr std::chrono::milliseconds kRunning{2};

  explicit Throttle(pid_t pid)
      : thread_([this, pid] {
          while (!done_) {
            ::kill(pid, SIGSTOP);
            std::this_thread::sleep_for(kStopped);
            ::kill(pid, SIGCONT);
            std::this_thread::sleep_for(kRunning);
          }
        }),
        pid_(pid) {}
  ~Throttle() {
    done_ = true;
    thread_.join();
    ::kill(pid_, SIGCONT);
  }

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
  pid_t pid_;
};

TEST(FocusWalkTest, ASlowlyAnsweringHostCannotHoldTheWalkLongerThanItsBound) {
  X11Workspace workspace;
  ASSERT_TRUE(workspace.isConnected()) << "needs scripts/with-x-session";
  HostProcess host;
  HostProcess::Options options;
  options.single = QStringLiteral("focused");
  host.setExtraArguments({"--labels", "40"});  // searched before the focused field
  ASSERT_TRUE(host.start(HostProcess::Toolkit::Gtk4, options)) << host.errorOutput().toStdString();
  ASSERT_TRUE(waitUntil([&] { return workspace.frontmostProcess() == host.pid(); }, kFocusTimeout));
  QThread::msleep(300);

  // Created now, it has seen no focus event: it must walk the host's tree.
  AtspiSystem system{AtspiSystem::Options{[&] { return workspace.frontmostProcess(); }, {}, {}}};
  QElapsedTimer timer;
  Result focused;
  qint64 elapsed = 0;
  {
    Throttle throttle(pid_t(host.pid()));
    timer.start();
    focused = system.systemWide()->copyAttributeValue(Attribute::FocusedUIElement);
    elapsed = timer.elapsed();
  }
  // Past the bound, at most the request then under way (its own time-out) and the start-up ones.
  EXPECT_LT(elapsed, (AtspiSystem::kMaxWalkTime + 3 * AtspiSystem::kCallTimeout).count());
  EXPECT_EQ(focused.error, Error::NoValue) << "the field lies beyond what the bound lets it search";
  std::printf("[ walk ] throttled host: gave up after %lld ms\n", static_cast<long long>(elapsed));

  // Answering at full speed again, the same walk finds it (a loaded machine may need a second
  // walk: the host is still working off the throttled requests).
  ElementRef field;
  ASSERT_TRUE(waitUntil(
      [&] {
        return (field = system.systemWide()->copyAttributeValue(Attribute::FocusedUIElement).element()) != nullptr;
      },
      std::chrono::milliseconds(3000)));
  EXPECT_EQ(field->copyAttributeValue(Attribute::Value).string(), QStringLiteral("focused"));
}

}  // namespace
