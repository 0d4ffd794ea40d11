/*
 * Reproduces a session bus that offers no accessibility bus, using two processes that run this
 * same test. With the marker variable unset, the test starts such a bus and reruns this
 * executable, filtered to itself, with the marker set. It judges the child by its exit, its gtest
 * summary and how often the bus-unavailable line appears. With the marker set, the test checks
 * that AtspiSystem reports the API as disabled, finds no application, reports untrusted and gives
 * guidance once. It also checks that a full capture still delivers the selection through the
 * clipboard.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include "app/accessibility/AccessibilityService.h"
#include "app/accessibility/CaptureCascade.h"
#include "app/accessibility/ClipboardCapture.h"
#include "app/accessibility/KeyboardInput.h"
#include "platform/ax/AtspiSystem.h"
#include "platform/ax/Attribute.h"
#include "platform/desktop/QtPasteboard.h"
#include "platform/foundation/Preferences.h"
#include "platform/foundation/QtScheduler.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/XTestKeyboardSynth.h"
#include "tests/integration/hosts/HostFixture.h"
#include "tests/integration/hosts/HostProcess.h"
#include "tests/support/SessionBusWithoutAccessibility.h"

using namespace zq;
using zq::testsupport::HostProcess;
using zq::testsupport::kFocusTimeout;
using zq::testsupport::waitUntil;

namespace {

const bool kUseDisplay = zq::testsupport::useSessionDisplay();

// Set in the copy of this program that runs on the session bus without accessibility.
constexpr char kChildVariable[] = "ZQ_TEST_WITHOUT_ACCESSIBILITY_BUS";
// Bounds the whole child run at 60 seconds; past it, the child's output is never read.
constexpr int kChildTimeoutMs = 60000;

const QString kText = QStringLiteral("Hello world again");
// Location 6 with length 5 covers "world" in kText.
constexpr ax::Range kWorld{6, 5};

// libatspi ends the process on its first call after a failed set-up, so the reproducer runs in a
// process of its own: this program again, on the session bus without accessibility.
TEST(NoAccessibilityBusTest, ReadsAnswerDisabledAndTheCaptureCopiesInstead) {
  if (qEnvironmentVariableIsEmpty(kChildVariable)) {
    testsupport::SessionBusWithoutAccessibility bus;
    ASSERT_TRUE(bus.start());
    QProcessEnvironment environment = bus.environment();
    // Without this, the child would take the parent branch and start yet another bus and child.
    environment.insert(kChildVariable, "1");
    QProcess child;
    child.setProcessEnvironment(environment);
    // Puts stdout and stderr in one stream, so the log line is counted wherever it was written.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=NoAccessibilityBusTest.ReadsAnswerDisabledAndTheCaptureCopiesInstead"});
    ASSERT_TRUE(child.waitForFinished(kChildTimeoutMs));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code would also be 0 if the filter matched no test; this summary line shows the
    // test actually ran.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    // Counts the line across the whole child run, including the second AtspiSystem's failed
    // connect below.
    EXPECT_EQ(output.count(ax::AtspiSystem::kBusUnavailableLine), 1) << "logged once";
    return;
  }

  platform::X11Workspace workspace;
  ASSERT_TRUE(workspace.isConnected()) << "needs scripts/with-x-session";
  QStringList guidance;
  // The third option collects the guidance text for the check further down.
  ax::AtspiSystem atspi{ax::AtspiSystem::Options{
      [&] { return workspace.frontmostProcess(); }, {}, [&](const QString& text) { guidance << text; }}};
  HostProcess host;
  HostProcess::Options options;
  options.single = kText;
  options.selection = kWorld;
  ASSERT_TRUE(host.start(HostProcess::Toolkit::Gtk, options)) << host.errorOutput().toStdString();
  ASSERT_TRUE(waitUntil([&] { return workspace.frontmostProcess() == host.pid(); }, kFocusTimeout));

  // Asking the system-wide element for the focused element must fail with APIDisabled.
  EXPECT_EQ(atspi.systemWide()->copyAttributeValue(ax::Attribute::FocusedUIElement).error, ax::Error::APIDisabled);
  EXPECT_EQ(atspi.applicationElement(host.pid()), nullptr);
  EXPECT_FALSE(atspi.isTrusted(false));
  EXPECT_FALSE(atspi.isTrusted(true));
  EXPECT_EQ(guidance, QStringList{ax::AtspiSystem::kNoAccessibilityBusGuidance});
  // A default-constructed second system in the same process must also fail to connect. Together
  // with the parent's count of 1, this shows the failure is logged once per process.
  ax::AtspiSystem second;
  EXPECT_FALSE(second.connect()) << "the process stays without, and says so only once";

  platform::Preferences preferences;
  platform::QtScheduler scheduler;
  platform::XTestKeyboardSynth synth;
  KeyboardInput keyboard{synth};
  platform::QtPasteboard pasteboard;
  AccessibilityService service(atspi, workspace, preferences, scheduler);
  ClipboardCapture clipboard(service, keyboard, pasteboard);
  CaptureCascade cascade(service, clipboard);
  const auto captured = cascade.captureSelection();
  ASSERT_TRUE(captured) << "the clipboard route did not deliver";
  // Only the selected word, with Origin::hostSelection, is expected; the clipboard route gives no
  // full text or range.
  EXPECT_EQ(*captured, CapturedText::selectionOnly(QStringLiteral("world"), CapturedText::Origin::hostSelection));
}

}  // namespace
