/*
 * Shows a two-page tooltip on a real X session and checks that it lands where TooltipPositioner
 * computes. Clicking Next and Close through XTest, and typing afterwards, must leave the keyboard
 * and the active window with the app beside it. The fixture builds the platform services and a
 * TooltipManager for each test and dismisses any tooltip in TearDown. The first test anchors to a
 * QLineEdit in this process; the second anchors to the window of a separate Qt host process, whose
 * text is read back over AT-SPI.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "app/tooltips/TooltipButton.h"
#include "app/tooltips/TooltipManager.h"
#include "app/tooltips/TooltipPositioner.h"
#include "app/tooltips/TooltipWindow.h"
#include "app/ui/IconButton.h"
#include "platform/ax/AtspiSystem.h"
#include "platform/ax/Attribute.h"
#include "platform/desktop/QtPanels.h"
#include "platform/desktop/QtScreens.h"
#include "platform/desktop/XdgDesktopEntries.h"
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
using testsupport::xdotoolOutput;

const bool kUseDisplay = testsupport::useSessionDisplay();
constexpr std::chrono::milliseconds kSettle{3000};

// Two pages, so the primary button on the first page moves to index 1, which clickThrough waits
// for.
TooltipContent twoPages() {
  TooltipContent content;
  content.pages = {
      TooltipPage{QUuid::createUuid(), QStringLiteral("Polish Selected Text"),
                  QStringLiteral("Use AI to reword your highlighted text."), std::nullopt},
      TooltipPage{QUuid::createUuid(), QStringLiteral("Fast Polish"),
                  QStringLiteral("Instantly rewrite text using your desired writing traits."), std::nullopt}};
  content.totalGlobalSteps = 2;
  return content;
}

// Global coordinates, since XTest clicks are in screen space.
QPoint centreOf(const QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }

class TooltipWindowX11 : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(workspace.isConnected()) << "needs scripts/with-x-session"; }
  // Dismissing here removes a tooltip left up when an assertion ended the test early.
  void TearDown() override { manager.dismiss(); }

  // The tooltip shown, and on the X server exactly at the frame the positioner computes for it.
  void expectPlacedWhereComputed(const TooltipAnchorTarget& anchor, TooltipArrowEdge edge) {
    ASSERT_TRUE(waitUntil([&] { return manager.isPresented(); }, kSettle));
    settle();
    const TooltipWindow* window = manager.tooltipWindow();
    // Recomputes with the same positioner and content size the manager used, then converts from
    // the upward space to top-left X coordinates. Rounding matches the integer geometry the X
    // server reports.
    const QRectF frame = screens.toTopLeft(TooltipPositioner::anchoredFrame(
        screens, anchor.geometry(screens), QSizeF(manager.currentContentSize()), edge));
    const QRect expected(qRound(frame.x()), qRound(frame.y()), qRound(frame.width()), qRound(frame.height()));
    EXPECT_EQ(testsupport::windowGeometry(QString::number(window->winId())), expected)
        << "the window manager left the tooltip where it was placed";
  }

  // Clicks Next, then Close, through XTest; the active window never changes.
  void clickThrough(const QString& active) {
    TooltipPopoverView* card = manager.popoverView();
    clickAt(centreOf(card->primaryButton()));
    ASSERT_TRUE(waitUntil([&] { return card->currentPageIndex() == 1; }, kSettle)) << "Next was not clicked";
    EXPECT_EQ(activeWindow(), active) << "after Next";
    clickAt(centreOf(card->closeButton()));
    ASSERT_TRUE(waitUntil([&] { return !manager.tooltipWindow(); }, kSettle)) << "Close was not clicked";
    settle();
    EXPECT_EQ(activeWindow(), active) << "after Close";
  }

  // Members start in declaration order and later ones use earlier ones. Entries reads dir's path,
  // workspace takes &entries, notifications takes scheduler, the panels callback reads
  // compositing, and the manager takes four service pointers, so this order must be kept.
  QTemporaryDir dir;
  platform::XdgDesktopEntries entries{{dir.path() + "/applications"}};
  platform::X11Workspace workspace{&entries};
  platform::QtScheduler scheduler;
  platform::NotificationCenter notifications{scheduler};
  platform::QtScreens screens;
  platform::X11Compositing compositing;
  platform::QtPanels panels{[this] { return compositing.isActive(); }};
  TooltipManager manager{{&scheduler, &notifications, &screens, &panels}};
};

TEST_F(TooltipWindowX11, BesideOurOwnLineEditTheFieldKeepsTheKeyboard) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* field = new QLineEdit(&window);
  layout->addWidget(field);
  window.setGeometry(200, 200, 320, 80);
  window.show();
  window.activateWindow();
  field->setFocus();
  ASSERT_TRUE(
      waitUntil([&] { return field->hasFocus() && activeWindow() == QString::number(window.winId()); }, kSettle));
  const QString active = activeWindow();

  const TooltipAnchorTarget anchor = TooltipAnchorTarget::widget(field);
  // The positioner puts a trailing frame's x at the target's right edge with no gap, which the
  // flush check below relies on.
  manager.show(twoPages(), TooltipArrowEdge::trailing, anchor, true, false);
  expectPlacedWhereComputed(anchor, TooltipArrowEdge::trailing);
  EXPECT_EQ(activeWindow(), active);
  EXPECT_TRUE(field->hasFocus());
  // Right of the field, flush.
  EXPECT_EQ(manager.tooltipWindow()->geometry().left(), field->mapToGlobal(QPoint(field->width(), 0)).x());

  clickThrough(active);
  EXPECT_TRUE(field->hasFocus());
  // Typing only after both clicks checks that neither click moved keyboard focus away from the
  // field.
  xdotoolOutput({"type", "--delay", "20", "abc"});
  EXPECT_TRUE(waitUntil([&] { return field->text() == "abc"; }, kSettle)) << "typed keys land in the field";
}

TEST_F(TooltipWindowX11, BesideTheQtTestEditorItKeepsTheFrontAndTheKeys) {
  // Writes the host's desktop entry into the directory the fixture's XdgDesktopEntries reads.
  ASSERT_TRUE(testsupport::writeQtHostDesktopEntry(dir.path() + "/applications"));
  ax::AtspiSystem system(ax::AtspiSystem::Options{[this] { return workspace.frontmostProcess(); }, {}, {}});
  testsupport::HostProcess host;
  ASSERT_TRUE(host.start(
      testsupport::HostProcess::Toolkit::Qt,
      {QStringLiteral("abc"), QStringLiteral("single"), testsupport::HostProcess::Field::Single, ax::Range{3, 0}}))
      << host.errorOutput().toStdString();
  // Fails unless the host comes to the front with a focused text field found through AT-SPI.
  ax::ElementRef field = testsupport::bringForwardAndFindFocusedField(workspace, system, host.pid(),
                                                                      testsupport::FocusWait::FocusedFieldAndFrontmost);
  ASSERT_TRUE(field) << "the editor never came to the front";
  const QString editor = activeWindow();
  const QRect editorGeometry = testsupport::windowGeometry(editor);
  ASSERT_GT(editorGeometry.width(), 0);

  // Pointing at the editor's window from outside, as at the status item.
  const TooltipAnchorTarget anchor =
      TooltipAnchorTarget::provider([editorGeometry] { return std::optional<QRect>(editorGeometry); });
  // The provider anchor returns the editor's X geometry captured above on each call, and bottom
  // places the tooltip below that window.
  manager.show(twoPages(), TooltipArrowEdge::bottom, anchor, false, false);
  expectPlacedWhereComputed(anchor, TooltipArrowEdge::bottom);
  EXPECT_EQ(activeWindow(), editor);
  clickThrough(editor);

  // The editor runs in another process, so its contents are read through its accessibility value.
  auto text = [&] { return field->copyAttributeValue(ax::Attribute::Value).string().value_or(QString()); };
  xdotoolOutput({"key", "--clearmodifiers", "z"});
  // The starting text has no 'z', so a count of exactly 1 means the one key press arrived once.
  EXPECT_TRUE(waitUntil([&] { return text().count('z') == 1; }, kSettle)) << "the key did not reach the editor";
}

}  // namespace
}  // namespace zq
