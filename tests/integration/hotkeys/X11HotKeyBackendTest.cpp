/*
 * Drives the real X11 hot-key backend through GlobalHotkeyCenter, injecting keys from a separate
 * XClient connection. The fixture registers handlers that count presses and releases, fakes key
 * events, then spins the Qt event loop until the counters move. The tests cover lock-key variants,
 * held-key auto-repeat, grabs refused because another client holds them, duplicate registration,
 * grabs freed when the centre is destroyed, and re-grabbing after a keymap change.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "app/actionmenu/GlobalHotkeyCenter.h"
#include "platform/testing/FakeAttentionRequest.h"
#include "platform/testing/ManualScheduler.h"
#include "platform/x11/X11HotKeyBackend.h"
#include "tests/integration/hotkeys/XClient.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/StdoutCapture.h"

// Keysyms only.
#include <X11/keysym.h>

namespace zq {
namespace {

using platform::X11HotKeyBackend;
using testsupport::StdoutCapture;
using testsupport::XClient;

constexpr uint64_t kCmdShift = 0x120000;
// Upper bound for each wait on the event loop.
constexpr int kEventTimeoutMs = 3000;

// A centre on the real X11 backend counting presses and releases of Super+Shift+X (id 1).
class HotkeyX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // An ASSERT failing in SetUp skips the test body, so no test runs without a display.
    ASSERT_TRUE(client.isConnected()) << "needs scripts/with-x-session";
    ASSERT_TRUE(backend->isConnected());
  }

  // The press handler answers true. The release handler only counts. Both counters are fixture
  // fields that tests reset between rounds.
  void registerPolish(GlobalHotkeyCenter& target) {
    ASSERT_TRUE(target.registerHotKey(
        7, kCmdShift, QStringLiteral("Polish Selected Text"),
        [this] {
          ++presses;
          return true;
        },
        [this] { ++releases; }));
  }

  // Super+Shift+X pressed and released; answers once the release has arrived.
  bool tapSuperShiftX(int timeoutMs = kEventTimeoutMs) {
    // Snapshot, so earlier releases don't satisfy the wait: with before=1, it ends only when a
    // second release arrives.
    const int before = releases;
    client.superShiftDown();
    client.key(x(), true);
    client.key(x(), false);
    client.superShiftUp();
    // qWaitFor runs the event loop, which lets the backend read X events; it answers false on
    // timeout.
    return QTest::qWaitFor([&] { return releases > before; }, timeoutMs);
  }
  // Looked up on every call, so after a remap it answers the new keycode.
  unsigned x() const { return client.keycode(XK_x); }

  XClient client;
  platform::testing::ManualScheduler scheduler;
  platform::testing::FakeAttentionRequest attention;
  std::unique_ptr<X11HotKeyBackend> backend = std::make_unique<X11HotKeyBackend>();
  // Declared after backend, so it is destroyed first while the backend it refers to still exists.
  std::unique_ptr<GlobalHotkeyCenter> center = std::make_unique<GlobalHotkeyCenter>(*backend, scheduler, attention);
  int presses = 0;
  int releases = 0;
};

TEST_F(HotkeyX11Test, SuperShiftXFiresOncePerPressWhateverLocksAreOn) {
  registerPolish(*center);
  ASSERT_TRUE(tapSuperShiftX());
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(releases, 1);

  struct Locks {
    const char* name;
    std::vector<unsigned long> keysyms;
  };
  for (const Locks& locks : {Locks{"Num Lock", {XK_Num_Lock}}, Locks{"Caps Lock", {XK_Caps_Lock}},
                             Locks{"both", {XK_Num_Lock, XK_Caps_Lock}}}) {
    // Turns the variant's locks on; toggling them again at the end turns them back off for the
    // next variant.
    for (unsigned long lock : locks.keysyms) client.toggleLock(lock);
    for (unsigned long lock : locks.keysyms) EXPECT_TRUE(client.isLockOn(lock)) << locks.name;
    // Reset per variant, so each variant must give exactly one press and one release.
    presses = releases = 0;
    EXPECT_TRUE(tapSuperShiftX()) << locks.name;
    EXPECT_EQ(presses, 1) << locks.name;
    EXPECT_EQ(releases, 1) << locks.name;
    for (unsigned long lock : locks.keysyms) client.toggleLock(lock);
  }
}

TEST_F(HotkeyX11Test, HeldKeyRepeatsFireNothingAndOneReleaseFollows) {
  // The server repeats a held key quickly, so a short hold gives many repeats.
  constexpr unsigned kRepeatDelayMs = 50;
  constexpr unsigned kRepeatIntervalMs = 20;
  constexpr int kHoldMs = 400;
  // The previous delay and interval are kept to restore the server's rate afterwards.
  const auto previous = client.setAutoRepeat(kRepeatDelayMs, kRepeatIntervalMs);
  registerPolish(*center);
  client.superShiftDown();
  client.key(x(), true);
  // The first press must have fired before the hold, so every repeat that follows comes while the
  // key is already down.
  ASSERT_TRUE(QTest::qWaitFor([&] { return presses == 1; }, kEventTimeoutMs));
  QTest::qWait(kHoldMs);  // the server repeats the held key meanwhile
  client.key(x(), true);  // a press of a key still down, as a repeat sends it
  // Shift goes up first: the release still belongs to the hot key.
  client.key(client.keycode(XK_Shift_L), false);
  client.key(x(), false);
  client.key(client.keycode(XK_Super_L), false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return releases == 1; }, kEventTimeoutMs));
  client.setAutoRepeat(previous.first, previous.second);
  // Exactly one press despite the repeats and the extra press.
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(releases, 1);
}

TEST_F(HotkeyX11Test, CombinationHeldByAnotherClientFailsAndTheNextHotKeyStillRegisters) {
  XClient other;
  // This client takes Super+Shift+x first; false means its grab was accepted.
  ASSERT_FALSE(other.grabSuperShiftRefused(x()));
  int fastPresses = 0;
  // Collects the log lines compared below.
  StdoutCapture out;
  EXPECT_FALSE(center->registerHotKey(7, kCmdShift, QStringLiteral("Polish Selected Text"), [] { return true; }));
  EXPECT_TRUE(center->registerHotKey(8, kCmdShift, QStringLiteral("Fast Polish"), [&] {
    ++fastPresses;
    return true;
  }));
  const unsigned c = client.keycode(XK_c);
  client.superShiftDown();
  client.key(c, true);
  client.key(c, false);
  client.superShiftUp();
  EXPECT_TRUE(QTest::qWaitFor([&] { return fastPresses == 1; }, kEventTimeoutMs));
  // Runs the scheduler's queued work before the comparison, so lines it prints are included.
  scheduler.runPending();
  EXPECT_EQ(out.lines(),
            (QStringList{"[ZQ-Mac][Hotkeys] Failed to register Polish Selected Text hotkey (keyCode=7, flags=768). "
                         "OSStatus=-9878",
                         "[ZQ-Mac][Hotkeys] Successfully registered Fast Polish hotkey",
                         "[ZQ-Mac][Hotkeys] Received hotkey press id=2",
                         "[ZQ-Mac][Hotkeys] Hotkey event id=2 has no registered handler"}));
  // The fake counts requests for attention; one is expected.
  EXPECT_EQ(attention.count, 1);
  // The lock variants grabbed before the refusal were let go: another client can take them.
  XClient third;
  constexpr unsigned kXLockMask = 1u << 1;  // LockMask
  // False means the Lock variant could be grabbed, so the centre did not keep it.
  EXPECT_FALSE(third.grabSuperShiftRefused(x(), kXLockMask));
}

TEST_F(HotkeyX11Test, SameCombinationTwiceFailsAndADestroyedCentreFreesIt) {
  registerPolish(*center);
  // The same key and flags a second time are refused while the first registration holds.
  EXPECT_FALSE(center->registerHotKey(7, kCmdShift, std::nullopt, [] { return true; }));
  XClient other;
  // True: the centre's grab blocks another client.
  EXPECT_TRUE(other.grabSuperShiftRefused(x()));
  center.reset();
  XClient third;
  EXPECT_FALSE(third.grabSuperShiftRefused(x())) << "the destroyed centre kept its grab";
}

TEST_F(HotkeyX11Test, GrabsFollowTheKeyAfterAKeymapChange) {
  registerPolish(*center);
  const unsigned original = x();
  // 0 means no keycode is free, so the test cannot move the key.
  const unsigned spare = client.spareKeycode();
  ASSERT_NE(spare, 0u);
  client.mapKeycode(spare, XK_x);
  // Clearing the old keycode makes XK_x resolve only to the spare one.
  client.mapKeycode(original, 0);
  ASSERT_EQ(client.keycode(XK_x), spare);
  // The backend re-grabs when it reads the change; retry until it has.
  bool fired = false;
  constexpr int kAttemptMs = 300;
  // Up to 10 attempts of 300 ms each, since when the backend notices the change isn't known; each
  // attempt taps the new keycode through x().
  for (int attempt = 0; attempt < 10 && !fired; ++attempt) fired = tapSuperShiftX(kAttemptMs);
  // The keymap is restored before the checks, so a failure doesn't leave it changed.
  client.mapKeycode(spare, 0);
  client.mapKeycode(original, XK_x);
  EXPECT_TRUE(fired);
  // At least one, since presses from attempts that timed out are not subtracted.
  EXPECT_GE(presses, 1);
}

}  // namespace
}  // namespace zq
