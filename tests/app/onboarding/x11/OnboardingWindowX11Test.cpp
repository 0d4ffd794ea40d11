/*
 * Drives the onboarding window with the real X11 workspace, panels, input monitor, XTest keyboard
 * and AT-SPI adapters on a live X server, while the app's own timers run on the test platform's
 * manual scheduler. X11Onboarding wires these members into OnboardingServices and owns the
 * manager. Its settle first serves the Qt loop, then runs the scheduler queue. The tests check
 * three things: the window comes up active, sized and centred; the step-two continue button
 * follows the session accessibility flag at each poll; and Shift+X held in another program's
 * window shows in the step-three panel while that program still receives the key.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

#include "app/actionmenu/HotkeyConfigurationService.h"
#include "app/onboarding/HeldKeyTracker.h"
#include "app/onboarding/OnboardingLeftView.h"
#include "app/onboarding/OnboardingManager.h"
#include "app/onboarding/OnboardingRightView.h"
#include "app/onboarding/RightStepThreePanel.h"
#include "app/ui/StyledButton.h"
#include "platform/ax/AtspiSystem.h"
#include "platform/desktop/QtPanels.h"
#include "platform/testing/FakeActivationPolicy.h"
#include "platform/testing/TestPlatform.h"
#include "platform/x11/X11InputMonitor.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/XTestKeyboardSynth.h"
#include "tests/integration/hosts/HostProcess.h"
#include "tests/support/X11TestSession.h"

namespace zq {
namespace {

using namespace std::chrono_literals;
constexpr auto kActivationTimeout = 5000ms;
constexpr auto kKeyTimeout = 3000ms;

// Switches the session's accessibility flag, as the desktop's settings would.
void setAccessibilityEnabled(bool enabled) {
  // Uses the standard Properties.Set call on the a11y bus, so the value must be wrapped in a
  // QDBusVariant. The call blocks for up to 2000 ms, so the flag is changed before the caller goes
  // on to poll.
  QDBusMessage set =
      QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set");
  set << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(enabled));
  QDBusConnection::sessionBus().call(set, QDBus::Block, 2000);
}

// Our real adapters on a real X server; time of our own steps runs on the manual scheduler.
struct X11Onboarding {
  platform::testing::TestPlatform platform;
  platform::testing::FakeActivationPolicy activationPolicy;
  platform::X11Workspace workspace;
  platform::QtPanels panels{[] { return false; }};
  platform::X11InputMonitor inputMonitor;
  platform::XTestKeyboardSynth keyboard;
  ax::AtspiSystem accessibility;
  HotkeyConfigurationService hotkeys{platform.preferences};
  // Declared last, so it is destroyed before the adapters its services point to. It is built in
  // the constructor body, after all of them exist.
  std::unique_ptr<OnboardingManager> manager;

  X11Onboarding() {
    OnboardingServices s;
    s.scheduler = &platform.scheduler;
    s.notifications = &platform.notifications;
    s.preferences = &platform.preferences;
    s.activationPolicy = &activationPolicy;
    s.workspace = &workspace;
    s.panels = &panels;
    s.inputMonitor = &inputMonitor;
    s.keyboard = &keyboard;
    s.hotkeyConfiguration = &hotkeys;
    s.processIdentifier = QCoreApplication::applicationPid();
    // Asks the AT-SPI adapter on each call. Capturing this is sound because the manager that holds
    // the lambda is a member of this same object.
    s.isAccessibilityTrusted = [this](bool prompt) { return accessibility.isTrusted(prompt); };
    manager = std::make_unique<OnboardingManager>(std::move(s));
  }
  QWidget& window() { return *manager->window(); }
  OnboardingLeftView& left() {
    // The cast yields null if the left pane is not an OnboardingLeftView, and the dereference
    // would then fail.
    return *qobject_cast<OnboardingLeftView*>(manager->windowController()->window()->leftPane());
  }
  // Serves the real loop (X events) and then our own queue.
  void settle(std::chrono::milliseconds time = testsupport::kSettleTime) {
    testsupport::settle(time);
    platform.scheduler.runPending();
  }
};

TEST(OnboardingWindowX11, ComesUpInFrontAndCentred) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs scripts/with-x-session";
  X11Onboarding o;
  o.manager->show(1, nullptr);
  // Decimal window id, the form in which xdotool reports the active window.
  const QString ours = QString::number(o.window().winId());
  EXPECT_TRUE(testsupport::waitUntil([&] { return testsupport::activeWindow() == ours; }, kActivationTimeout))
      << "active: " << testsupport::activeWindow().toStdString();
  const QRect geometry = testsupport::windowGeometry(ours);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(geometry.size(), QSize(900, 600));
  // Allows at most 4 pixels of offset summed over x and y, for example 2 and 2.
  EXPECT_LE((geometry.center() - screen.center()).manhattanLength(), 4);
}

TEST(OnboardingWindowX11, StepTwoContinueFollowsTheAccessibilitySwitch) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs scripts/with-x-session";
  // Turned on first so the button starts enabled when step two appears.
  setAccessibilityEnabled(true);
  X11Onboarding o;
  o.manager->show(2, nullptr);
  EXPECT_TRUE(o.left().continueButton()->isEnabled());
  for (bool enabled : {false, true, false}) {
    setAccessibilityEnabled(enabled);
    // Advancing by the poll interval gives the view's poll a chance to read the flag that was just
    // set.
    o.platform.scheduler.advance(OnboardingLeftView::kPermissionPollInterval);
    EXPECT_EQ(o.left().continueButton()->isEnabled(), enabled) << enabled;
  }
  // Leaves the session flag on for tests that run after this one.
  setAccessibilityEnabled(true);
}

TEST(OnboardingWindowX11, ShiftXInTheEditorLightsTheCapsWhileTheEditorTypesX) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs scripts/with-x-session";
  X11Onboarding o;
  o.manager->show(3, nullptr);
  auto* right = qobject_cast<OnboardingRightView*>(o.manager->windowController()->window()->rightPane());
  auto* panel = qobject_cast<RightStepThreePanel*>(right->content());
  ASSERT_TRUE(panel);
  // The first yes moves past the opening question and the second answers the shortcut question;
  // only then does the panel show held keys.
  panel->answerYes();
  panel->answerYes();  // the shortcut question
  o.settle();

  testsupport::HostProcess editor;
  // --key-log makes the host print each key it receives, read at the end as "key X shift".
  editor.setExtraArguments({"--key-log"});
  ASSERT_TRUE(editor.start(testsupport::HostProcess::Toolkit::Qt, {}));
  const QString editorWindow = testsupport::windowOfProcess(editor.pid());
  // --sync returns only once the window manager has activated the window; waitUntil then confirms
  // it from our side.
  testsupport::xdotoolOutput({"windowactivate", "--sync", editorWindow});
  ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::activeWindow() == editorWindow; }, kActivationTimeout));

  // Qt lets our window go as the focus window a moment after the window manager moved the focus.
  ASSERT_TRUE(testsupport::waitUntil([] { return QGuiApplication::focusWindow() == nullptr; }, kActivationTimeout));
  // xdotool sends real X key events to the focused editor, so the panel can learn of them only
  // through the input monitor.
  testsupport::xdotoolOutput({"keydown", "shift"});
  testsupport::xdotoolOutput({"keydown", "x"});
  const QSet<QString> held{HeldKeyTracker::kShift, QStringLiteral("X")};
  EXPECT_TRUE(testsupport::waitUntil(
      [&] {
        // Each poll also runs the scheduler queue, so work queued by the monitor is delivered
        // before the comparison.
        o.platform.scheduler.runPending();
        return panel->keys().pressedKeys() == held;
      },
      kKeyTimeout))
      << QStringList(panel->keys().pressedKeys().begin(), panel->keys().pressedKeys().end()).join('+').toStdString()
      << " focus window: " << (QGuiApplication::focusWindow() ? "ours" : "none");
  testsupport::xdotoolOutput({"keyup", "x"});
  testsupport::xdotoolOutput({"keyup", "shift"});
  EXPECT_TRUE(testsupport::waitUntil(
      [&] {
        o.platform.scheduler.runPending();
        return panel->keys().pressedKeys().isEmpty();
      },
      kKeyTimeout));
  // The editor must also have typed a shifted X, so the monitor watched the keys without taking
  // them.
  EXPECT_TRUE(testsupport::waitUntil([&] { return editor.outputLines().contains("key X shift"); }, kKeyTimeout))
      << editor.outputLines().join('|').toStdString();
}

}  // namespace
}  // namespace zq
