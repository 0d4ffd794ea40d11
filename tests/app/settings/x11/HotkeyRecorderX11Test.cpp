// The shortcuts window recording a combination that our own global hot key holds: typed through
// XTest on a real X server, it must reach the recorder rather than start a polish, and the hot
// key must work again afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "app/actionmenu/ActionMenuHotkeyBinder.h"
#include "app/actionmenu/HotkeyConfigurationService.h"
#include "app/settings/HotkeyRecorder.h"
#include "app/settings/HotkeySettingsView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Preferences.h"
#include "platform/foundation/QtScheduler.h"
#include "platform/testing/FakeAttentionRequest.h"
#include "platform/x11/X11HotKeyBackend.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/X11TestSession.h"

namespace zq {
namespace {

using testsupport::settle;
using testsupport::xdotoolOutput;

constexpr int kActivationLimitMs = 5000;
constexpr int kPressLimitMs = 3000;

TEST(HotkeyRecorderX11, ARegisteredHotKeyReachesTheRecorderAndWorksAgainAfterwards) {
  platform::QtScheduler scheduler;
  platform::NotificationCenter notifications(scheduler);
  platform::Preferences preferences;
  HotkeyConfigurationService configuration(preferences);
  platform::X11HotKeyBackend backend;
  ASSERT_TRUE(backend.isConnected());
  platform::testing::FakeAttentionRequest attention;

  int polishes = 0;
  int fastPolishes = 0;
  ActionMenuActions actions;
  actions.onNext = [&] { ++polishes; };
  actions.onInstantRewrite = [&] { ++fastPolishes; };
  ActionMenuHotkeyBinder binder(configuration, actions,
                                {[] { return false; }, [] { return false; },
                                 [] {
                                   ActionMenuState state;
                                   state.canNext = true;
                                   return state;
                                 }},
                                {&backend, &attention, &scheduler, &notifications, {}});
  settle();

  HotkeySettingsView view(configuration, &binder);
  view.resize(500, 400);
  view.show();
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view, kActivationLimitMs));
  HotkeyRecorder& fastPolish = *view.recorder(1);
  QTest::mouseClick(&fastPolish, Qt::LeftButton);
  ASSERT_TRUE(fastPolish.isRecording());
  ASSERT_TRUE(binder.isPaused());

  // Polish Selected Text's own combination, for Fast Polish: a conflict, so nothing is stored.
  xdotoolOutput({"key", "--clearmodifiers", "super+shift+x"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fastPolish.isRecording(); }, kPressLimitMs))
      << "the key press never reached the recorder";
  settle();
  EXPECT_EQ(polishes, 0);
  EXPECT_EQ(fastPolishes, 0);
  EXPECT_EQ(configuration.shortcuts().at(ActionType::instantRewrite), (KeyboardShortcut{8, 0x120000, "C"}));
  EXPECT_EQ(configuration.shortcuts().at(ActionType::nextRewrite), (KeyboardShortcut{7, 0x120000, "X"}));
  EXPECT_EQ(fastPolish.text(), "Super+Shift+C");
  EXPECT_FALSE(binder.isPaused());

  // Recording is over: the same keys are our hot key again.
  xdotoolOutput({"key", "--clearmodifiers", "super+shift+x"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return polishes == 1; }, kPressLimitMs));
  EXPECT_EQ(fastPolishes, 0);
}

}  // namespace
}  // namespace zq
