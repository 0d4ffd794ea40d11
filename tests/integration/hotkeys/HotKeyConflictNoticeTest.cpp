// A chord another X client holds: the registration fails and the desktop's notification server
// (here a test server on the session bus) gets one notification per chord that names it and
// offers the Keyboard Shortcuts window, however often the shortcuts are registered again.
#include <gtest/gtest.h>

#include <QTest>

#include "app/actionmenu/GlobalHotkeyCenter.h"
#include "platform/desktop/FreedesktopNotifications.h"
#include "platform/desktop/HotKeyConflictNotice.h"
#include "platform/testing/ManualScheduler.h"
#include "platform/x11/X11HotKeyBackend.h"
#include "tests/integration/hotkeys/TestNotificationServer.h"
#include "tests/integration/hotkeys/XClient.h"
#include "tests/support/QtPrinters.h"

// Keysyms only.
#include <X11/keysym.h>

namespace zq {
namespace {

constexpr uint64_t kCmdShift = 0x120000;
constexpr int kReplyTimeoutMs = 3000;
// How long a second notification gets to show up before its absence counts.
constexpr int kQuietMs = 300;

TEST(HotKeyConflictNotice, OneNotificationPerTakenChordThatOpensTheShortcuts) {
  testsupport::XClient other;
  ASSERT_TRUE(other.isConnected()) << "needs scripts/with-x-session";
  testsupport::TestNotificationServer server;
  ASSERT_TRUE(server.isServing()) << "another notification server owns the name on this session bus";
  ASSERT_FALSE(other.grabSuperShiftRefused(other.keycode(XK_x)));
  ASSERT_FALSE(other.grabSuperShiftRefused(other.keycode(XK_c)));

  platform::FreedesktopNotifications notifications(QStringLiteral("Zenquill"));
  platform::HotKeyConflictNotice notice(notifications);
  int opened = 0;
  notice.setOpenKeyboardShortcuts([&] { ++opened; });
  platform::testing::ManualScheduler scheduler;
  platform::X11HotKeyBackend backend;
  GlobalHotkeyCenter center(backend, scheduler, notice);

  // Registered, and registered again as after a change of the other shortcut.
  for (int round = 0; round < 2; ++round) {
    center.unregisterAll();
    EXPECT_FALSE(center.registerHotKey(7, kCmdShift, QStringLiteral("Polish Selected Text"), [] { return true; }));
    scheduler.runPending();
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return !server.calls().empty(); }, kReplyTimeoutMs));
  QTest::qWait(kQuietMs);
  ASSERT_EQ(server.calls().size(), 1u);
  const testsupport::TestNotificationServer::Call call = server.calls().front();
  EXPECT_EQ(call.applicationName, "Zenquill");
  EXPECT_EQ(call.summary, "Zenquill cannot use Super+Shift+X");
  EXPECT_EQ(call.body, "Another program already uses this shortcut. Choose a different one in Keyboard Shortcuts.");
  EXPECT_EQ(call.actions, (QStringList{"open-keyboard-shortcuts", "Open Keyboard Shortcuts"}));
  EXPECT_EQ(call.hints.value("urgency").toInt(), 2);

  // Another taken chord is told on its own.
  EXPECT_FALSE(center.registerHotKey(8, kCmdShift, QStringLiteral("Fast Polish"), [] { return true; }));
  scheduler.runPending();
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.calls().size() == 2; }, kReplyTimeoutMs));
  EXPECT_EQ(server.calls().back().summary, "Zenquill cannot use Super+Shift+C");

  // Picking the action opens the shortcuts; an unknown action or notification does nothing.
  server.invokeAction(call.id, "something-else");
  server.invokeAction(99, "open-keyboard-shortcuts");
  server.invokeAction(call.id, "open-keyboard-shortcuts");
  EXPECT_TRUE(QTest::qWaitFor([&] { return opened > 0; }, kReplyTimeoutMs));
  QTest::qWait(kQuietMs);
  EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace zq
