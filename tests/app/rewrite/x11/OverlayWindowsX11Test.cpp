/*
 * Runs the overlay engine against a live X session and checks, from outside the process through
 * xdotool, how each overlay window treats the pointer, the keyboard and the editor's focus. SetUp
 * wires the engine to real X11 and Qt platform services, starts a Qt host editor with one field,
 * waits until that field is focused and its application frontmost, and records the active window
 * as the baseline. Each test shows one overlay through the engine, lets the session settle, then
 * probes the window under the pointer, the active window, and the field's text and selection
 * through accessibility. TearDown clears the overlays while the services they use still exist.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include "app/accessibility/AXManager.h"
#include "app/rewrite/OverlayEngine.h"
#include "platform/ax/AtspiSystem.h"
#include "platform/ax/Attribute.h"
#include "platform/desktop/QtPanels.h"
#include "platform/desktop/QtScreens.h"
#include "platform/desktop/XdgDesktopEntries.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/QtScheduler.h"
#include "platform/x11/X11Compositing.h"
#include "platform/x11/X11InputMonitor.h"
#include "platform/x11/X11Workspace.h"
#include "tests/integration/hosts/HostFixture.h"
#include "tests/integration/hosts/HostProcess.h"
#include "tests/support/X11TestSession.h"

namespace zq {
namespace {

using testsupport::HostProcess;
using testsupport::activeWindow;
using testsupport::clickAt;
using testsupport::settle;
using testsupport::waitUntil;
using testsupport::xdotoolOutput;

const bool kUseDisplay = testsupport::useSessionDisplay();
// Upper bound for the waitUntil polls, used where a condition only has to become true eventually
// rather than at once.
constexpr std::chrono::milliseconds kSettle{3000};

// The client window under the pointer, as XQueryPointer finds it.
QString windowUnderPointer() {
  // With --shell, xdotool prints key=value lines; the value after "WINDOW=" (seven characters,
  // hence mid(7)) is the window id. No such line gives an empty string, which the callers assert
  // against.
  for (const QString& line : xdotoolOutput({"getmouselocation", "--shell"}).split('\n')) {
    if (line.startsWith("WINDOW=")) return line.mid(7);
  }
  return {};
}

class OverlayWindowsX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    // The desktop entry goes into the same folder that `entries` was built with, and must be there
    // before the workspace that reads those entries is created.
    ASSERT_TRUE(testsupport::writeQtHostDesktopEntry(dir.path() + "/applications"));
    workspace = std::make_unique<platform::X11Workspace>(&entries);
    ASSERT_TRUE(workspace->isConnected()) << "needs scripts/with-x-session";
    // The lambda asks the workspace on every call, so the accessibility system always sees the
    // process that is frontmost at that moment.
    system = std::make_unique<ax::AtspiSystem>(
        ax::AtspiSystem::Options{[this] { return workspace->frontmostProcess(); }, {}, {}});
    OverlayEngineServices services;
    services.scheduler = &scheduler;
    services.notifications = &notifications;
    services.screens = &screens;
    services.panels = &panels;
    services.inputMonitor = &monitor;
    services.workspace = workspace.get();
    services.accessibility = system.get();
    // The services hold raw pointers to fixture members; the engine is declared after them, so it
    // is destroyed first, and TearDown resets it earlier still.
    engine = std::make_unique<OverlayEngine>(std::move(services));

    // The host's field starts as "abc" with the range 0 to 3, so later checks on the selection
    // start from known text.
    ASSERT_TRUE(host.start(HostProcess::Toolkit::Qt, {QStringLiteral("abc"), QStringLiteral("multi"),
                                                      HostProcess::Field::Single, ax::Range{0, 3}}))
        << host.errorOutput().toStdString();
    // Null when the field never became focused with its application frontmost within the wait.
    field = testsupport::bringForwardAndFindFocusedField(*workspace, *system, host.pid(),
                                                         testsupport::FocusWait::FocusedFieldAndFrontmost);
    ASSERT_TRUE(field) << "the editor never came to the front";
    // The editor's window id as the active window reports it; every later focus check compares
    // against this value.
    editorWindow = activeWindow();
    ASSERT_FALSE(editorWindow.isEmpty());
  }
  void TearDown() override {
    if (engine) engine->clearAll();
    engine.reset();
  }

  // Any value that is not a string reads as empty, so the 'z' counts below start from zero rather
  // than failing.
  QString fieldText() { return field->copyAttributeValue(ax::Attribute::Value).string().value_or(QString()); }
  std::optional<ax::Range> fieldSelection() {
    return field->copyAttributeValue(ax::Attribute::SelectedTextRange).range();
  }
  // The editor keeps the focus: it stays the active window and a typed key lands in its field.
  void expectEditorKeepsTheKeyboard(const char* what) {
    // Settling first lets the overlay finish mapping before the active window is read.
    settle();
    EXPECT_EQ(activeWindow(), editorWindow) << what;
    // Counting 'z' before and expecting exactly one more makes the check independent of the
    // field's earlier text; --clearmodifiers keeps a held modifier from turning the key into a
    // shortcut.
    const qsizetype before = fieldText().count('z');
    xdotoolOutput({"key", "--clearmodifiers", "z"});
    EXPECT_TRUE(waitUntil([&] { return fieldText().count('z') == before + 1; }, kSettle))
        << what << ": the key did not reach the editor";
  }
  QTemporaryDir dir;
  platform::XdgDesktopEntries entries{{dir.path() + "/applications"}};
  std::unique_ptr<platform::X11Workspace> workspace;
  std::unique_ptr<ax::AtspiSystem> system;
  platform::QtScheduler scheduler;
  platform::NotificationCenter notifications{scheduler};
  platform::QtScreens screens;
  platform::X11Compositing compositing;
  platform::QtPanels panels{[this] { return compositing.isActive(); }};
  platform::X11InputMonitor monitor;
  std::unique_ptr<OverlayEngine> engine;
  HostProcess host;
  ax::ElementRef field;
  QString editorWindow;
};

TEST_F(OverlayWindowsX11, LoaderLetsThePointerAndTheKeyboardThrough) {
  // The editor's window under the pointer first, then the loader 12 points under the pointer.
  const QRect editorGeometry = testsupport::windowGeometry(editorWindow);
  ASSERT_GT(editorGeometry.width(), 0);
  const QPoint overEditor = editorGeometry.center();
  xdotoolOutput({"mousemove", QString::number(overEditor.x()), QString::number(overEditor.y())});
  settle();
  // The editor's top-level window as the window manager framed it.
  const QString editorFrame = windowUnderPointer();
  ASSERT_FALSE(editorFrame.isEmpty());
  engine->showLoader(std::nullopt);
  ASSERT_TRUE(engine->loaderWindow());
  settle();
  const QRect loader = engine->loaderWindow()->geometry();
  // The loader's fixed size of 36 by 12.
  EXPECT_EQ(loader.size(), QSize(36, 12));
  EXPECT_TRUE(engine->loaderWindow()->isVisible());
  xdotoolOutput({"mousemove", QString::number(loader.center().x()), QString::number(loader.center().y())});
  settle();
  // Over the loader's centre, the pointer query must still report the editor's framed window and
  // never the loader's own id.
  EXPECT_EQ(windowUnderPointer(), editorFrame) << "the pointer sees through the loader";
  EXPECT_NE(windowUnderPointer(), QString::number(engine->loaderWindow()->winId()));
  expectEditorKeepsTheKeyboard("loader");
}

TEST_F(OverlayWindowsX11, NoSelectionPanelClosesOnAClickInTheEditorWhichStillArrives) {
  engine->showNoSelection(true, true, {}, {}, {});
  ASSERT_TRUE(engine->noSelectionWindow());
  expectEditorKeepsTheKeyboard("no-selection panel");

  // A press on the panel's background keeps it.
  const QRect panel = engine->noSelectionWindow()->geometry();
  // Eight points below the panel's top edge, horizontally centred, so the press lands inside the
  // panel.
  clickAt(QPoint(panel.center().x(), panel.top() + 8));
  settle();
  EXPECT_TRUE(engine->noSelectionWindow()) << "a click inside keeps the panel";
  EXPECT_EQ(activeWindow(), editorWindow);

  // Select all, then click at the left end of the field: the panel closes and the click moves
  // the editor's caret.
  xdotoolOutput({"key", "--clearmodifiers", "ctrl+a"});
  // A non-empty selection first, so that a later selection of length zero can only come from the
  // click reaching the editor.
  ASSERT_TRUE(waitUntil([&] { return fieldSelection() && fieldSelection()->length > 0; }, kSettle));
  const std::optional<ax::Rect> first = AXManager::boundsForRange(ax::Range{0, 1}, field);
  ASSERT_TRUE(first);
  // One point in from the first character's left edge, at its vertical middle, so the click
  // collapses the selection at the start of the text.
  clickAt(QPoint(int(first->x) + 1, int(first->y + first->height / 2)));
  EXPECT_TRUE(waitUntil([&] { return !engine->noSelectionWindow(); }, kSettle)) << "a click elsewhere closes it";
  EXPECT_TRUE(waitUntil([&] { return fieldSelection() && fieldSelection()->length == 0; }, kSettle))
      << "the click reached the editor";
}

TEST_F(OverlayWindowsX11, ReviewWindowKeepsAFramePastTheScreenEdge) {
  OverlayEngine::DiffOverlayUpdate update;
  update.title = QStringLiteral("Polish");
  update.requestId = 1;
  update.sequence = 1;
  update.phase = QStringLiteral("loading");
  update.isContentLoading = true;
  engine->showDiffOverlay(update);
  ASSERT_TRUE(waitUntil([&] { return engine->diffWindow()->isVisible(); }, kSettle));
  expectEditorKeepsTheKeyboard("review window");

  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // For a 1920-wide screen, right() is 1919, so the frame starts at x 1719 and runs 480 wide to
  // 2199, ending 280 points past the edge, and starts 40 points above the top.
  const QRect pastTheEdge(screen.right() - 200, -40, 480, 300);
  panels.setFrame(*engine->diffWindow(), pastTheEdge);
  // A fixed wait gives the window manager time to answer the move before the frame is read back.
  settle(std::chrono::milliseconds(600));
  EXPECT_EQ(engine->diffWindow()->geometry(), pastTheEdge);
  // Both the widget and its native window must keep the requested frame, so neither was pulled
  // back onto the screen.
  EXPECT_EQ(engine->diffWindow()->windowHandle()->geometry(), pastTheEdge);
}

TEST_F(OverlayWindowsX11, RevealCoversTheScreenWithoutTakingTheFocus) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const std::optional<platform::ScreenInfo> main = screens.mainScreen();
  ASSERT_TRUE(main);
  // A 24 by 24 rectangle 60 points from the right edge and 24 from the bottom of the main screen.
  engine->showMenuBarFocus(QRectF(main->frame.width() - 60, main->frame.height() - 24, 24, 24), main, 30.0, {});
  ASSERT_TRUE(
      waitUntil([&] { return engine->menuBarFocusWindow() && engine->menuBarFocusWindow()->isVisible(); }, kSettle));
  settle();
  // The reveal covers the whole primary screen, yet the editor stays the active window.
  EXPECT_EQ(engine->menuBarFocusWindow()->geometry(), screen);
  EXPECT_EQ(activeWindow(), editorWindow);
  // A click on the blue dismisses it and does not reach the editor.
  clickAt(screen.center());
  EXPECT_TRUE(waitUntil([&] { return !engine->menuBarFocusWindow(); }, kSettle));
  expectEditorKeepsTheKeyboard("after the reveal");
}

}  // namespace
}  // namespace zq
