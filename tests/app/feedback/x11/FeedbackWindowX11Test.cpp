/*
 * Runs the feedback and suggestions windows in a real X11 session with platform implementations.
 * Focus, stacking, desktop placement and window-manager close are checked from outside with
 * xdotool, xprop and xwininfo, run as child processes whose text output is parsed. The feedback
 * test starts a Qt host editor and wires real services, plus an event-name recorder, into the
 * controller. It then follows one window through typing, being covered by the editor and Alt+F4.
 */
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QProcess>

#include "app/feedback/SendFeedbackPanel.h"
#include "app/feedback/SendFeedbackWindow.h"
#include "app/feedback/SendFeedbackWindowController.h"
#include "app/onboarding/OnboardingPracticeTextView.h"
#include "app/rewrite/SuggestionsWindowController.h"
#include "platform/desktop/QtPanels.h"
#include "platform/desktop/QtScreens.h"
#include "platform/desktop/RecordedActivationPolicy.h"
#include "platform/desktop/X11VirtualDesktops.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/QtScheduler.h"
#include "platform/x11/X11Compositing.h"
#include "platform/x11/X11InputMonitor.h"
#include "tests/integration/hosts/HostFixture.h"
#include "tests/integration/hosts/HostProcess.h"
#include "tests/support/X11TestSession.h"

namespace zq {
namespace {

using testsupport::activeWindow;
using testsupport::HostProcess;
using testsupport::settle;
using testsupport::waitUntil;
using testsupport::xdotoolOutput;

// Read once at start-up; each test asserts it, so a missing display fails the test rather than
// skipping it.
const bool kUseDisplay = testsupport::useSessionDisplay();
constexpr std::chrono::milliseconds kWait{5000};

// The client windows from bottom to top, as the window manager stacks them.
QList<quint64> stackingOrder() {
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"), {"-root", "_NET_CLIENT_LIST_STACKING"});
  xprop.waitForFinished(testsupport::kXdotoolQueryTimeoutMs);
  const QString text = QString::fromUtf8(xprop.readAllStandardOutput());
  QList<quint64> ids;
  // Takes the id list after the '#', splits on commas and parses each part as hexadecimal. Parts
  // that do not parse are skipped, and if no '#' is printed the whole text is tried the same way.
  for (QString part : text.mid(text.indexOf('#') + 1).split(',')) {
    bool ok = false;
    const quint64 id = part.trimmed().toULongLong(&ok, 16);
    if (ok) ids << id;
  }
  return ids;
}

QString windowProperty(WId window, const char* name) {
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"), {"-id", QString::number(window), QString::fromLatin1(name)});
  xprop.waitForFinished(testsupport::kXdotoolQueryTimeoutMs);
  // Returns xprop's whole line, property name included, so callers match on its end.
  return QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
}

bool isViewable(WId window) {
  QProcess info;
  info.start(QStringLiteral("xwininfo"), {"-id", QString::number(window)});
  info.waitForFinished(testsupport::kXdotoolQueryTimeoutMs);
  // Checks xwininfo's map state, so a window that exists but is unmapped or on a hidden desktop
  // counts as not viewable.
  return QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("IsViewable"));
}

TEST(FeedbackWindowX11, TakesTheKeyboardStaysAboveAndClosesThroughTheWindowManager) {
  ASSERT_TRUE(kUseDisplay);
  HostProcess editor;
  ASSERT_TRUE(editor.start(HostProcess::Toolkit::Qt,
                           {QStringLiteral("abc"), QStringLiteral("multi"), HostProcess::Field::Single, std::nullopt}))
      << editor.errorOutput().toStdString();
  // Gives the editor time to map its window before it is looked up by process id.
  settle(std::chrono::milliseconds(800));
  const QString editorWindow = testsupport::windowOfProcess(editor.pid());
  ASSERT_FALSE(editorWindow.isEmpty());

  platform::QtScheduler scheduler;
  platform::NotificationCenter notifications{scheduler};
  platform::QtScreens screens;
  platform::X11Compositing compositing;
  platform::QtPanels panels([&compositing] { return compositing.isActive(); });
  platform::X11InputMonitor monitor;
  platform::RecordedActivationPolicy policy;
  QStringList events;
  SendFeedbackWindowServices services;
  services.scheduler = &scheduler;
  services.notifications = &notifications;
  services.screens = &screens;
  services.panels = &panels;
  services.inputMonitor = &monitor;
  services.activationPolicy = &policy;
  // Records only each event name, which is enough to count close events.
  services.events =
      UsageEventReporter([&events](const QString& name, const QMap<QString, QString>&, const std::optional<QString>&,
                                   const std::optional<QString>&) { events << name; },
                         {}, {});
  int closes = 0;
  SendFeedbackWindowController controller(
      FeedbackCategory::bug, [&closes] { ++closes; }, services);
  controller.show();
  const QString own = QString::number(controller.window().winId());
  ASSERT_TRUE(waitUntil([&] { return activeWindow() == own; }, kWait)) << "the window takes the focus";
  EXPECT_EQ(policy.activationPolicy(), platform::ActivationPolicy::Policy::regular);

  // Typed keys land in the message editor, which has the focus without a click.
  settle();
  // Nothing is clicked first, so the keys reach the editor only if the focus is already there.
  xdotoolOutput({"type", "--delay", "20", "Hello feedback"});
  EXPECT_TRUE(waitUntil([&] { return controller.panel().editor()->toPlainText() == "Hello feedback"; }, kWait))
      << controller.panel().editor()->toPlainText().toStdString();

  // The editor comes forward: the feedback window stays above it.
  xdotoolOutput({"windowactivate", "--sync", editorWindow});
  settle();
  const QList<quint64> stack = stackingOrder();
  ASSERT_TRUE(stack.contains(editorWindow.toULongLong()));
  ASSERT_TRUE(stack.contains(controller.window().winId()));
  // A later position in the stacking list means higher, so the feedback window must sit above the
  // editor that was just activated.
  EXPECT_GT(stack.indexOf(controller.window().winId()), stack.indexOf(editorWindow.toULongLong()));

  // The window manager's close (Alt+F4 on the active window) sends the close event once.
  xdotoolOutput({"windowactivate", "--sync", own});
  ASSERT_TRUE(waitUntil([&] { return activeWindow() == own; }, kWait));
  xdotoolOutput({"key", "alt+F4"});
  ASSERT_TRUE(waitUntil([&] { return closes == 1; }, kWait));
  // Settling after the first close lets a second close from the same key press show up before the
  // count is checked.
  settle();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(events.count(SendFeedbackWindowController::kCloseEvent), 1);
  EXPECT_FALSE(controller.window().isVisible());
  // Closing through the window manager restores the policy just as the close button does.
  EXPECT_EQ(policy.activationPolicy(), platform::ActivationPolicy::Policy::accessory);
}

TEST(SuggestionsWindowX11, ShowsOnEveryDesktop) {
  ASSERT_TRUE(kUseDisplay);
  platform::X11VirtualDesktops desktops;
  QPointer<QWidget> window = SuggestionsWindowController::make({}, {}, &desktops);
  ASSERT_TRUE(window);
  EXPECT_FALSE(window->isVisible()) << "made, not shown";
  window->show();
  ASSERT_TRUE(waitUntil([&] { return isViewable(window->winId()); }, kWait));
  settle();
  // 0xFFFFFFFF is the EWMH _NET_WM_DESKTOP value for a window shown on all desktops.
  EXPECT_TRUE(windowProperty(window->winId(), "_NET_WM_DESKTOP").endsWith("4294967295"))
      << windowProperty(window->winId(), "_NET_WM_DESKTOP").toStdString();
  xdotoolOutput({"set_desktop", "1"});
  settle();
  EXPECT_EQ(xdotoolOutput({"get_desktop"}), "1");
  EXPECT_TRUE(isViewable(window->winId())) << "still on screen on the second desktop";
  // Switches back so later tests start on the first desktop.
  xdotoolOutput({"set_desktop", "0"});
  window->close();
}

}  // namespace
}  // namespace zq
