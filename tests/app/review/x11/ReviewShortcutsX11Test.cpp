/*
 * Drives the review window on a real X session, with xdotool sending XTest key presses to a Qt
 * editor process that holds the keyboard, so only the real X11InputMonitor's global presses can
 * reach the review. Combinations that are not shortcuts do nothing. Super+Alt+Return applies once,
 * and Super+Alt+BackSpace closes once even while that apply is still running. Afterwards the
 * editor is still the active window and still receives typed keys. SetUp writes a desktop entry
 * for the Qt host, connects the workspace, and starts the engine through ReviewOnDisplay with the
 * monitor and workspace added to both engine and view services. It then launches the editor and
 * waits until its field is focused and frontmost.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "app/review/DiffOverlayView.h"
#include "app/review/DiffSegmentActionMenu.h"
#include "app/rewrite/OverlayEngine.h"
#include "platform/ax/AtspiSystem.h"
#include "platform/ax/Attribute.h"
#include "platform/desktop/QtPanels.h"
#include "platform/desktop/QtScreens.h"
#include "platform/desktop/XdgDesktopEntries.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Preferences.h"
#include "platform/foundation/QtScheduler.h"
#include "platform/testing/FakePasteboard.h"
#include "platform/x11/X11Compositing.h"
#include "platform/x11/X11InputMonitor.h"
#include "platform/x11/X11Workspace.h"
#include "tests/app/review/x11/ReviewOnDisplay.h"
#include "tests/integration/hosts/HostFixture.h"
#include "tests/integration/hosts/HostProcess.h"
#include "tests/support/X11TestSession.h"

namespace zq {
namespace {

using testsupport::activeWindow;
using testsupport::clickAt;
using testsupport::HostProcess;
using testsupport::settle;
using testsupport::waitUntil;
using testsupport::xdotoolOutput;

const bool kUseDisplay = testsupport::useSessionDisplay();
// Upper bound for waits that expect something to happen; kQuiet is a fixed pause after a step so
// that a duplicate apply or close would arrive before the count is checked.
constexpr std::chrono::milliseconds kSettle{3000};
constexpr std::chrono::milliseconds kQuiet{500};

// The review window shown without focus beside our Qt editor, which has the keyboard; keys go
// through XTest to the editor, as a person would type them there.
class ReviewShortcutsX11 : public ::testing::Test, public testsupport::ReviewOnDisplay {
 protected:
  void SetUp() override {
    // The entry must exist before the workspace is built, since the workspace is given the entries
    // list read from that directory.
    ASSERT_TRUE(testsupport::writeQtHostDesktopEntry(dir.path() + "/applications"));
    workspace = std::make_unique<platform::X11Workspace>(&entries);
    ASSERT_TRUE(workspace->isConnected()) << "needs scripts/with-x-session";
    // Without global presses nothing typed into the editor could reach the unfocused review.
    ASSERT_TRUE(monitor.hasGlobalPresses());
    system = std::make_unique<ax::AtspiSystem>(
        ax::AtspiSystem::Options{[this] { return workspace->frontmostProcess(); }, {}, {}});
    startEngine(
        [this](OverlayEngineServices& services) {
          services.inputMonitor = &monitor;
          services.workspace = workspace.get();
        },
        [this](DiffOverlayView::Services& s) {
          s.inputMonitor = &monitor;
          s.submenus = {&scheduler, &screens, &panels, &monitor, workspace.get()};
        });

    ASSERT_TRUE(host.start(HostProcess::Toolkit::Qt, {QStringLiteral("abc"), QStringLiteral("multi"),
                                                      HostProcess::Field::Single, ax::Range{3, 3}}))
        << host.errorOutput().toStdString();
    field = testsupport::bringForwardAndFindFocusedField(*workspace, *system, host.pid(),
                                                         testsupport::FocusWait::FocusedFieldAndFrontmost);
    ASSERT_TRUE(field) << "the editor never came to the front";
    // Remembered so the end of the test can show that the active window never changed.
    editorWindow = activeWindow();
    ASSERT_FALSE(editorWindow.isEmpty());
  }
  void TearDown() override { stopEngine(); }

  void showReview() {
    OverlayEngine::DiffOverlayUpdate u;
    u.original = QStringLiteral("helo world");
    u.rewritten = QStringLiteral("Hello, world.");
    u.title = QStringLiteral("Polish");
    u.requestId = 1;
    u.sequence = 1;
    u.phase = QStringLiteral("review");
    u.onApply = [this](const QString& text, bool, DiffOverlayViewModel::ApplyCompletion) { applied << text; };
    u.onClose = [this] { ++closes; };
    engine->showDiffOverlay(std::move(u));
    // Showing is asynchronous on a real display, so the test waits for the window to become
    // visible.
    ASSERT_TRUE(waitUntil([this] { return engine->diffWindow() && engine->diffWindow()->isVisible(); }, kSettle));
  }
  // Reads the field's value through accessibility, giving an empty string when the value is not a
  // string.
  QString fieldText() { return field->copyAttributeValue(ax::Attribute::Value).string().value_or(QString()); }

  QTemporaryDir dir;
  platform::XdgDesktopEntries entries{{dir.path() + "/applications"}};
  std::unique_ptr<platform::X11Workspace> workspace;
  std::unique_ptr<ax::AtspiSystem> system;
  platform::X11InputMonitor monitor;
  HostProcess host;
  ax::ElementRef field;
  QString editorWindow;
  QStringList applied;
  int closes = 0;
};

TEST_F(ReviewShortcutsX11, SuperAltReturnAppliesOnceAndSuperAltBackSpaceClosesOnce) {
  showReview();
  EXPECT_EQ(QGuiApplication::focusWindow(), nullptr) << "the review window must not take the keyboard";

  // Modifiers that are not a shortcut do nothing; Ctrl+Alt+BackSpace is never one.
  xdotoolOutput({"key", "super+Return", "alt+Return", "ctrl+alt+BackSpace", "super+alt+KP_Enter"});
  // A predicate that is never true turns waitUntil into a plain pause of kQuiet.
  waitUntil([] { return false; }, kQuiet);
  EXPECT_TRUE(applied.isEmpty());
  EXPECT_EQ(closes, 0);

  xdotoolOutput({"key", "super+alt+Return"});
  ASSERT_TRUE(waitUntil([this] { return !applied.isEmpty(); }, kSettle)) << "the shortcut never applied";
  // The pause lets a second, unwanted apply arrive before the list is compared.
  waitUntil([] { return false; }, kQuiet);
  EXPECT_EQ(applied, QStringList{"Hello, world."});

  // While the apply runs, the close shortcut still closes.
  xdotoolOutput({"key", "super+alt+BackSpace"});
  ASSERT_TRUE(waitUntil([this] { return closes > 0; }, kSettle)) << "the shortcut never closed";
  waitUntil([] { return false; }, kQuiet);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(engine->diffWindow());

  // The editor kept the keyboard: it is still the active window and a typed key lands in it.
  EXPECT_EQ(activeWindow(), editorWindow);
  // Counting z characters keeps the check independent of whatever the field held before.
  const qsizetype before = fieldText().count('z');
  // --clearmodifiers makes xdotool clear any modifiers held at the time, so the z goes in as a
  // plain key rather than part of a chord.
  xdotoolOutput({"key", "--clearmodifiers", "z"});
  EXPECT_TRUE(waitUntil([&] { return fieldText().count('z') == before + 1; }, kSettle))
      << "the key did not reach the editor";
}

}  // namespace
}  // namespace zq
