/*
 * Runs the activity window against a real X session to check focus and window identity. Beside it
 * runs a separate Qt editor process that starts with the focus. SetUp builds a LocalRewriteStore
 * holding two logged rewrites, wires it with fakes into an ActivityWindowController, then starts
 * the editor and waits until it is the active X window. The tests call show with and without
 * activation, click the real close button, and compare the active window, geometry and selection
 * read back from X and from the view. TearDown releases the controller before stopping the store.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>

#include "app/activity/ActivitySidebar.h"
#include "app/activity/ActivityWindowController.h"
#include "app/activity/ActivityWindowView.h"
#include "app/activity/WindowControlsRow.h"
#include "app/preferences/LocalRewriteStore.h"
#include "platform/desktop/QtPanels.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Preferences.h"
#include "platform/foundation/QtScheduler.h"
#include "platform/testing/FakeActivationPolicy.h"
#include "platform/testing/FakeDesktopEntries.h"
#include "platform/testing/FakePasteboard.h"
#include "platform/testing/FakeWorkspace.h"
#include "platform/x11/X11Compositing.h"
#include "tests/integration/hosts/HostFixture.h"
#include "tests/integration/hosts/HostProcess.h"
#include "tests/support/X11TestSession.h"

namespace zq {
namespace {

using testsupport::activeWindow;
using testsupport::HostProcess;
using testsupport::waitUntil;

// Read once when the program loads; SetUp fails every test when no session display is available.
const bool kUseDisplay = testsupport::useSessionDisplay();
// Upper bound for each wait on X; waitUntil returns as soon as its condition holds.
constexpr std::chrono::milliseconds kSettle{5000};
// A fixed pause long enough for a late focus change or reload to show up before the state is
// checked again.
constexpr std::chrono::milliseconds kQuiet{700};

// The window with a real scheduler and store, beside our Qt editor, which has the focus.
class ActivityWindowX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kUseDisplay) << "needs scripts/with-x-session";
    store = std::make_unique<LocalRewriteStore>(scheduler, dir.path() + "/rewrites.sqlite");
    // Two logged rewrites under different app ids give the view two items to list and select.
    store->logRewrite(QStringLiteral("org.example.Notes"), "user", "helo", "Hello.", {}, {}, {}, false);
    store->logRewrite(QStringLiteral("org.example.Mail"), "user", "by", "Bye.", {}, {}, {}, false);
    ActivityServices s;
    s.scheduler = &scheduler;
    s.preferences = &preferences;
    s.notifications = &notifications;
    s.workspace = &workspace;
    s.pasteboard = &pasteboard;
    s.activationPolicy = &policy;
    s.panels = &panels;
    s.store = store.get();
    // Each call makes a fresh, empty fake, so the installed-app list adds nothing beyond the
    // logged rewrites.
    s.makeDesktopEntries = [] { return std::make_unique<platform::testing::FakeDesktopEntries>(); };
    // No app id has a catalogue section.
    s.catalogueSection = [](const QString&) { return std::optional<QString>(); };
    controller = std::make_unique<ActivityWindowController>(std::move(s));

    ASSERT_TRUE(host.start(HostProcess::Toolkit::Qt,
                           {QStringLiteral("abc"), QStringLiteral("multi"), HostProcess::Field::Single, std::nullopt}))
        << host.errorOutput().toStdString();
    editorWindow = testsupport::windowOfProcess(host.pid());
    ASSERT_FALSE(editorWindow.isEmpty());
    // The --sync flag makes xdotool wait for the activation, and waitUntil confirms it before any
    // test starts from the editor's focus.
    testsupport::xdotoolOutput({"windowactivate", "--sync", editorWindow});
    ASSERT_TRUE(waitUntil([this] { return activeWindow() == editorWindow; }, kSettle));
  }
  void TearDown() override {
    // The controller was handed the store's raw pointer, so it goes first and the store stops only
    // after nothing can reach it.
    controller.reset();
    store->stop();
  }

  // X window ids are compared as decimal strings, the form activeWindow() returns.
  QString ourWindow() const { return QString::number(controller->window()->winId()); }
  ActivityWindowView& view() { return *controller->view(); }

  QTemporaryDir dir;
  platform::QtScheduler scheduler;
  // Declared after scheduler so it is built with a scheduler that already exists.
  platform::NotificationCenter notifications{scheduler};
  platform::Preferences preferences;
  platform::testing::FakeWorkspace workspace;
  platform::testing::FakePasteboard pasteboard;
  platform::testing::FakeActivationPolicy policy;
  platform::X11Compositing compositing;
  // Asks on every call whether a compositor is running, rather than fixing the answer at
  // construction.
  platform::QtPanels panels{[this] { return compositing.isActive(); }};
  std::unique_ptr<LocalRewriteStore> store;
  std::unique_ptr<ActivityWindowController> controller;
  HostProcess host;
  QString editorWindow;
};

TEST_F(ActivityWindowX11, ShowWithoutActivationTakesNoFocusShowWithActivationComesToTheFront) {
  // False asks for the window without taking focus.
  controller->show(false);
  ASSERT_TRUE(waitUntil([this] { return controller->window()->isVisible(); }, kSettle));
  // The pause gives a delayed activation time to happen, so the focus check that follows is
  // meaningful.
  testsupport::settle(kQuiet);
  EXPECT_EQ(activeWindow(), editorWindow) << "the editor keeps the focus";

  controller->show(true);
  EXPECT_TRUE(waitUntil([this] { return activeWindow() == ourWindow(); }, kSettle))
      << "active: " << activeWindow().toStdString() << " ours: " << ourWindow().toStdString();
}

TEST_F(ActivityWindowX11, CloseButtonHidesAndTheNextShowBringsBackTheSameWindowAndSelection) {
  controller->show(true);
  ASSERT_TRUE(
      waitUntil([this] { return activeWindow() == ourWindow() && !view().state().items().isEmpty(); }, kSettle));
  view().state().select(QStringLiteral("org.example.Notes"));
  QWidget* window = controller->window();
  // It comes up centred, where it stays, so a click aimed at its close button meets it.
  const QRect placed = testsupport::windowGeometry(ourWindow());
  // availableGeometry is in Qt's logical pixels while X reports device pixels, so the centre is
  // scaled by the device pixel ratio before comparing.
  const QPoint centre = window->screen()->availableGeometry().center() * window->devicePixelRatioF();
  EXPECT_LE((placed.center() - centre).manhattanLength(), 2)
      << "at " << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();

  WindowControlButton* close = view().controls()->buttons().first();
  // The click goes through X at the button's centre, also scaled to device pixels, so it exercises
  // the real hit test.
  testsupport::clickAt(close->mapToGlobal(close->rect().center()) * close->devicePixelRatioF());
  ASSERT_TRUE(waitUntil([window] { return !window->isVisible(); }, kSettle)) << "the close button hides the window";
  // Hiding the window drops the app to the accessory activation policy.
  EXPECT_EQ(policy.activationPolicy(), platform::ActivationPolicy::Policy::accessory);

  controller->show(true);
  ASSERT_TRUE(waitUntil([this] { return activeWindow() == ourWindow(); }, kSettle));
  // The same window with its content; Qt gives it a new X window after a close.
  EXPECT_EQ(controller->window(), window);
  EXPECT_EQ(view().state().selectedAppId(), QStringLiteral("org.example.Notes"));
  testsupport::settle(kQuiet);  // the show's reload keeps the selection
  EXPECT_EQ(view().state().selectedAppId(), QStringLiteral("org.example.Notes"));
}

}  // namespace
}  // namespace zq
