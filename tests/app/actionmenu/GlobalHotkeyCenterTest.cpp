/*
 * Exercises the global hot-key centre against a fake backend: registration results and log lines,
 * id numbering, flag translation, dispatch of press and release events to handlers, and cleanup by
 * unregisterAll and by destruction. Ids come from one counter per centre. Every attempt advances
 * it, whether it succeeds or not, and unregisterAll resets it. Each failure schedules an attention
 * request on the manual scheduler, so the requests only appear after runPending.
 */
#include <gtest/gtest.h>

#include "app/actionmenu/GlobalHotkeyCenter.h"
#include "platform/foundation/LogLine.h"
#include "platform/testing/FakeAttentionRequest.h"
#include "platform/testing/FakeHotKeyBackend.h"
#include "platform/testing/ManualScheduler.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/StdoutCapture.h"

namespace zq {
namespace {

using platform::HotKeyBackend;
using platform::testing::FakeAttentionRequest;
using platform::testing::FakeHotKeyBackend;
using platform::testing::ManualScheduler;
using testsupport::StdoutCapture;
using Attempt = FakeHotKeyBackend::Attempt;

// Flags as passed to registerHotKey; kCmdShiftMask is the value the backend is expected to receive
// for them.
constexpr uint64_t kCmdShift = 0x120000;
constexpr uint32_t kCmdShiftMask = 768;
// Bits the centre drops when translating: registering with them added still reaches the backend as
// 768.
constexpr uint64_t kCapsLockAndFunction = 0x10000 | 0x800000;

struct CenterFixture {
  FakeHotKeyBackend backend;
  ManualScheduler scheduler;
  FakeAttentionRequest attention;
};

TEST(GlobalHotkeyCenterTest, IdsFailuresLogLinesAndOneAttentionRequest) {
  CenterFixture f;
  GlobalHotkeyCenter center(f.backend, f.scheduler, f.attention);
  // Marks key 7 with this mask as taken outside the centre, so the first registration fails.
  f.backend.holdElsewhere(7, kCmdShiftMask);
  StdoutCapture out;
  EXPECT_FALSE(center.registerHotKey(7, kCmdShift, QStringLiteral("Polish Selected Text"), [] { return true; }));
  EXPECT_TRUE(
      center.registerHotKey(8, kCmdShift | kCapsLockAndFunction, QStringLiteral("Fast Polish"), [] { return true; }));
  // Twice the same combination, and a key code without a key, both without a name.
  EXPECT_FALSE(center.registerHotKey(8, kCmdShift, std::nullopt, [] { return true; }));
  EXPECT_FALSE(center.registerHotKey(52, 0, std::nullopt, [] { return true; }));
  EXPECT_TRUE(center.registerHotKey(9, 0x80000, std::nullopt, [] { return true; }));
  // Only named registrations log success; failures are logged with or without a name, and the
  // unnamed form leaves the name out, so the unnamed success on key 9 adds no line.
  EXPECT_EQ(out.lines(), (QStringList{
                             "[ZQ-Mac][Hotkeys] Failed to register Polish Selected Text hotkey (keyCode=7, flags=768). "
                             "OSStatus=-9878",
                             "[ZQ-Mac][Hotkeys] Successfully registered Fast Polish hotkey",
                             "[ZQ-Mac][Hotkeys] Failed to register hotkey (keyCode=8, flags=768). OSStatus=-9878",
                             "[ZQ-Mac][Hotkeys] Failed to register hotkey (keyCode=52, flags=0). OSStatus=-9879",
                         }));
  // Each attempt records key, translated mask, id and status; flags 0x80000 reach the backend as
  // 0x800, and the caps-lock and function bits are gone.
  EXPECT_EQ(f.backend.attempts, (std::vector<Attempt>{{7, kCmdShiftMask, 1, -9878},
                                                      {8, kCmdShiftMask, 2, 0},
                                                      {8, kCmdShiftMask, 3, -9878},
                                                      {52, 0, 4, -9879},
                                                      {9, 0x800, 5, 0}}));
  // Failed attempts still use up ids, so after five attempts the counter sits at 6.
  EXPECT_EQ(center.nextId(), 6u);
  EXPECT_EQ(f.backend.active().at(0).id.signature, GlobalHotkeyCenter::kSignature);
  EXPECT_EQ(GlobalHotkeyCenter::kSignature, 0x5A514D4Eu);

  // The attention requests go out on a later turn, one per failure.
  EXPECT_EQ(f.attention.count, 0);
  f.scheduler.runPending();
  // Three failures give three requests, and none went out synchronously.
  EXPECT_EQ(f.attention.count, 3);
}

TEST(GlobalHotkeyCenterTest, DispatchAnswersAndLogsBeforeTheHandler) {
  CenterFixture f;
  GlobalHotkeyCenter center(f.backend, f.scheduler, f.attention);
  StdoutCapture out;
  // answer lets the same press handler report handled and then not handled.
  bool answer = true;
  center.registerHotKey(
      7, kCmdShift, std::nullopt,
      [&] {
        logLine("press handler");
        return answer;
      },
      [&] { logLine("release handler"); });
  center.registerHotKey(8, kCmdShift, std::nullopt, [] { return true; });

  // The handler's return value becomes the status: true gives kNoErr, false gives
  // kEventNotHandledErr.
  EXPECT_EQ(f.backend.press(7, kCmdShiftMask), HotKeyBackend::kNoErr);
  answer = false;
  EXPECT_EQ(f.backend.press(7, kCmdShiftMask), HotKeyBackend::kEventNotHandledErr);
  EXPECT_EQ(f.backend.release(7, kCmdShiftMask), HotKeyBackend::kNoErr);
  // Key 8 was registered without a release handler, so its release is logged and left unhandled.
  EXPECT_EQ(f.backend.release(8, kCmdShiftMask), HotKeyBackend::kEventNotHandledErr);
  // An event without an id is logged as id 0 and left unhandled.
  EXPECT_EQ(f.backend.send({HotKeyBackend::EventKind::pressed, std::nullopt}), HotKeyBackend::kEventNotHandledErr);
  // A cast event kind with signature 0 finds no handler for id 1, even though id 1 is registered.
  EXPECT_EQ(f.backend.send({HotKeyBackend::EventKind(7), HotKeyBackend::HotKeyID{0, 1}}),
            HotKeyBackend::kEventNotHandledErr);
  // A missing event as a whole returns kNoErr and writes no line, unlike an event whose id is
  // missing.
  EXPECT_EQ(center.handleHotKeyEvent(std::nullopt), HotKeyBackend::kNoErr);
  // Each line is written before its handler runs.
  EXPECT_EQ(out.lines(), (QStringList{"[ZQ-Mac][Hotkeys] Received hotkey press id=1", "press handler",
                                      "[ZQ-Mac][Hotkeys] Received hotkey press id=1", "press handler",
                                      "[ZQ-Mac][Hotkeys] Received hotkey release id=1", "release handler",
                                      "[ZQ-Mac][Hotkeys] Hotkey event id=2 has no registered handler",
                                      "[ZQ-Mac][Hotkeys] Hotkey event id=0 has no registered handler",
                                      "[ZQ-Mac][Hotkeys] Hotkey event id=1 has no registered handler"}));

  // After unregistering, numbering starts again and old numbers find no handler.
  center.unregisterAll();
  EXPECT_TRUE(f.backend.active().empty());
  // The old id 2 now finds nothing.
  EXPECT_EQ(f.backend.send({HotKeyBackend::EventKind::pressed, HotKeyBackend::HotKeyID{0, 2}}),
            HotKeyBackend::kEventNotHandledErr);
  center.registerHotKey(8, kCmdShift, std::nullopt, [] { return true; });
  // Numbering restarts at 1 after unregisterAll.
  EXPECT_EQ(f.backend.active().at(0).id.id, 1u);
}

TEST(GlobalHotkeyCenterTest, DestroyedCenterFreesItsCombinationsAndGetsNothing) {
  CenterFixture f;
  bool pressed = false;
  {
    GlobalHotkeyCenter center(f.backend, f.scheduler, f.attention);
    center.registerHotKey(7, kCmdShift, QStringLiteral("Polish Selected Text"), [&] { return pressed = true; });
    center.registerHotKey(8, kCmdShift, QStringLiteral("Fast Polish"), [&] { return pressed = true; });
    // Two registrations share one installed event handler.
    EXPECT_EQ(f.backend.installedHandlerCount(), 1u);
  }
  EXPECT_TRUE(f.backend.active().empty());
  // Destruction both unregisters the combinations and removes the handler.
  EXPECT_EQ(f.backend.installedHandlerCount(), 0u);
  StdoutCapture out;
  EXPECT_EQ(
      f.backend.send({HotKeyBackend::EventKind::pressed, HotKeyBackend::HotKeyID{GlobalHotkeyCenter::kSignature, 1}}),
      HotKeyBackend::kEventNotHandledErr);
  EXPECT_FALSE(pressed);
  // With no handler installed, the event reaches no centre code: no handler call and no log line.
  EXPECT_TRUE(out.lines().isEmpty());

  // A new centre can take the combination the old one held.
  GlobalHotkeyCenter next(f.backend, f.scheduler, f.attention);
  // The combination held by the destroyed centre is free again.
  EXPECT_TRUE(next.registerHotKey(7, kCmdShift, std::nullopt, [] { return true; }));
}

}  // namespace
}  // namespace zq
