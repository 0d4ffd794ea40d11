/*
 * Shows a real submenu panel under an X11 session with Qt and X11 services, anchored below a
 * button in a test window, while a separate Qt host process provides another X client to click in.
 * The test checks that the panel appears right below its anchor without taking focus from the
 * window. It also checks that a click in the other client closes the panel, and that a click on
 * the anchor closes it without reaching the button.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/actionmenu/submenus/SubmenuWindowController.h"
#include "platform/desktop/QtPanels.h"
#include "platform/desktop/QtScreens.h"
#include "platform/foundation/QtScheduler.h"
#include "platform/x11/X11Compositing.h"
#include "platform/x11/X11InputMonitor.h"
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

// Read once so that every test uses the same display choice.
const bool kUseDisplay = testsupport::useSessionDisplay();
constexpr std::chrono::milliseconds kSettle{5000};

TEST(SubmenuX11, PanelBelowItsAnchorClosesOnOutsideClicksWithoutTakingTheFocus) {
  // Another X client to click in.
  HostProcess editor;
  ASSERT_TRUE(editor.start(HostProcess::Toolkit::Qt,
                           {QStringLiteral("abc"), QStringLiteral("multi"), HostProcess::Field::Single, std::nullopt}))
      << editor.errorOutput().toStdString();
  settle(std::chrono::milliseconds(800));
  const QString editorWindow = testsupport::windowOfProcess(editor.pid());
  ASSERT_FALSE(editorWindow.isEmpty());

  QWidget window;
  window.setWindowTitle(QStringLiteral("Review"));
  auto* button = new QPushButton(QStringLiteral("Traits"), &window);
  button->setGeometry(20, 20, 100, 28);
  int buttonClicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++buttonClicks; });
  window.resize(300, 200);
  window.move(700, 500);
  window.show();
  window.raise();
  window.activateWindow();
  // Waits until X reports this window as active, so the focus check after the panel appears has a
  // baseline.
  ASSERT_TRUE(waitUntil([&] { return activeWindow() == QString::number(window.winId()); }, kSettle));
  const QString active = activeWindow();

  platform::QtScheduler scheduler;
  platform::QtScreens screens;
  platform::X11Compositing compositing;
  // The panels ask the compositing monitor each time whether a compositor is running.
  platform::QtPanels panels([&compositing] { return compositing.isActive(); });
  platform::X11InputMonitor monitor;
  // Closing on outside clicks needs global button presses; without them the later checks mean
  // nothing.
  ASSERT_TRUE(monitor.hasGlobalPresses());
  SubmenuWindowController controller(SubmenuServices{&scheduler, &screens, &panels, &monitor, nullptr});
  // Builds a new fixed-size label on each call, since the controller is asked to show twice.
  auto menu = [] {
    auto* label = new QLabel(QStringLiteral("menu"));
    label->setFixedSize(140, 120);
    label->setAutoFillBackground(true);
    return label;
  };

  controller.show(button, SubmenuWindowController::kPlacementBelow, 0, menu);
  ASSERT_TRUE(waitUntil([&] { return controller.isPresented(); }, kSettle));
  settle();
  EXPECT_EQ(activeWindow(), active) << "the panel takes no focus";
  const QPoint bottomLeft = button->mapToGlobal(QPoint(0, button->height()));
  // The panel's top-left corner is the button's bottom-left corner in global coordinates, with no
  // gap.
  EXPECT_EQ(controller.window()->geometry().topLeft(), bottomLeft);

  // A click in another X client closes it.
  const QString geometry = xdotoolOutput({"getwindowgeometry", "--shell", editorWindow});
  int x = 0, y = 0;
  for (const QString& line : geometry.split('\n')) {
    if (line.startsWith("X=")) x = line.mid(2).toInt();
    if (line.startsWith("Y=")) y = line.mid(2).toInt();
  }
  clickAt(QPoint(x + 30, y + 30));
  EXPECT_TRUE(waitUntil([&] { return !controller.window(); }, kSettle)) << "a click elsewhere closes it";

  // A click on the anchor closes it and never reaches the button.
  window.activateWindow();
  settle();
  controller.show(button, SubmenuWindowController::kPlacementBelow, 0, menu);
  ASSERT_TRUE(waitUntil([&] { return controller.isPresented(); }, kSettle));
  settle();
  clickAt(button->mapToGlobal(button->rect().center()));
  EXPECT_TRUE(waitUntil([&] { return !controller.window(); }, kSettle));
  settle();
  // The press on the anchor is taken by the closing panel, so the button never sees a click.
  EXPECT_EQ(buttonClicks, 0);
}

}  // namespace
}  // namespace zq
