/*
 * Drives a real X session to check that a hover bubble over a text field lets mouse presses fall
 * through to the field and never takes focus or the active window. The manager is built from the
 * Qt and X11 platform services. The bubble is shown once to learn its height, then repositioned so
 * its centre lands on the field's centre before an XTest click.
 */
#include <gtest/gtest.h>

#include <QEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/tooltips/HoverTooltipManager.h"
#include "platform/desktop/QtPanels.h"
#include "platform/desktop/QtScreens.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/QtScheduler.h"
#include "platform/x11/X11Compositing.h"
#include "platform/x11/X11Workspace.h"
#include "tests/integration/hosts/HostFixture.h"
#include "tests/integration/hosts/HostProcess.h"
#include "tests/support/X11TestSession.h"

namespace zq {
namespace {

using testsupport::activeWindow;
using testsupport::clickAt;
using testsupport::settle;
using testsupport::waitUntil;

const bool kUseDisplay = testsupport::useSessionDisplay();
// Upper bound for each waitUntil poll; a condition still false after 3 s fails the check.
constexpr std::chrono::milliseconds kSettle{3000};

// Counts the presses that reach a widget.
class PressCounter : public QObject {
 public:
  int presses = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) ++presses;
    // Returning false lets the press carry on to the field, so counting doesn't change what is
    // tested.
    return false;
  }
};

TEST(HoverBubbleX11, AClickOnTheBubbleReachesTheFieldBelowAndNothingTakesTheFocus) {
  platform::X11Workspace workspace(nullptr);
  ASSERT_TRUE(workspace.isConnected()) << "needs scripts/with-x-session";
  platform::QtScheduler scheduler;
  platform::NotificationCenter notifications(scheduler);
  platform::QtScreens screens;
  platform::X11Compositing compositing;
  // The panels ask the compositor's state through this callback on each use rather than taking one
  // value now.
  platform::QtPanels panels([&compositing] { return compositing.isActive(); });
  // The manager holds pointers to the services above; declared after them, it is destroyed before
  // them.
  HoverTooltipManager manager({&scheduler, &notifications, &screens, &panels});

  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* field = new QLineEdit(&window);
  field->setText(QStringLiteral("some text in the field"));
  layout->addWidget(field);
  window.setGeometry(200, 200, 360, 80);
  window.show();
  window.activateWindow();
  field->setFocus();
  // Both checks are needed: Qt focus alone doesn't show that the X server made this window the
  // active one.
  ASSERT_TRUE(
      waitUntil([&] { return field->hasFocus() && activeWindow() == QString::number(window.winId()); }, kSettle));
  const QString active = activeWindow();
  PressCounter counter;
  field->installEventFilter(&counter);

  // A bubble over the middle of the field: below an anchor that sits just above the field's centre.
  const QRectF fieldRect =
      screens.fromTopLeft(QRectF(QPointF(field->mapToGlobal(QPoint(0, 0))), QSizeF(field->size())));
  manager.show(QStringLiteral("Show removed text"), HoverTooltipResolvedPlacement::below, std::nullopt, std::nullopt,
               fieldRect, &window);
  const double height = manager.window()->height();
  // In the upward space, below puts the bubble's top 5 under the anchor. So an anchor at centre +
  // height/2 + 5 puts the bubble's centre on the field's centre, and the full field width keeps it
  // centred across.
  manager.reposition(QRectF(fieldRect.x(), fieldRect.center().y() + height / 2 + 5, fieldRect.width(), 1), &window);
  ASSERT_TRUE(waitUntil([&] { return manager.window()->isVisible(); }, kSettle));
  settle();
  const QRect bubble = manager.window()->geometry();
  ASSERT_TRUE(QRect(field->mapToGlobal(QPoint(0, 0)), field->size()).contains(bubble.center()));
  EXPECT_EQ(activeWindow(), active) << "showing the bubble";

  // Starting the caret at 0 means a later position above 0 can only come from the click reaching
  // the field.
  field->setCursorPosition(0);
  clickAt(bubble.center());
  EXPECT_TRUE(waitUntil([&] { return counter.presses == 1; }, kSettle)) << "the press went through the bubble";
  EXPECT_GT(field->cursorPosition(), 0) << "and moved the field's caret";
  settle();
  EXPECT_EQ(activeWindow(), active) << "after the click";
  EXPECT_TRUE(field->hasFocus());
  EXPECT_TRUE(manager.window()->isVisible());
  manager.hide();
}

}  // namespace
}  // namespace zq
