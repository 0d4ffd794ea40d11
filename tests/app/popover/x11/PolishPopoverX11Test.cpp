#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include "app/accessibility/AXManager.h"
#include "app/accessibility/AccessibilityService.h"
#include "app/accessibility/CaptureCascade.h"
#include "app/accessibility/ClipboardCapture.h"
#include "app/accessibility/KeyboardInput.h"
#include "app/popover/PolishPopoverGeometry.h"
#include "app/popover/PolishPopoverManager.h"
#include "app/popover/PolishPopoverPresenter.h"
#include "app/popover/PolishPopoverSettings.h"
#include "app/ui/IconButton.h"
#include "platform/ax/AtspiSystem.h"
#include "platform/ax/Attribute.h"
#include "platform/desktop/QtPanels.h"
#include "platform/desktop/QtPasteboard.h"
#include "platform/desktop/QtScreens.h"
#include "platform/desktop/XdgDesktopEntries.h"
#include "platform/foundation/Preferences.h"
#include "platform/foundation/QtScheduler.h"
#include "platform/x11/X11Compositing.h"
#include "platform/x11/X11InputMonitor.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/XTestKeyboardSynth.h"
#include "tests/integration/hosts/HostFixture.h"
#include "tests/integration/hosts/HostProcess.h"
#include "tests/support/Screenshots.h"
#include "tests/support/X11TestSession.h"
#include "tests/support/Xdotool.h"

namespace zq {
namespace {

using testsupport::activeWindow;
using testsupport::HostProcess;
using testsupport::settle;
using testsupport::waitUntil;

// Our panels and clipboard must be real ones on the session's display.
const bool kUseDisplay = testsupport::useSessionDisplay();

// The watcher's period, as the application starts it.
constexpr platform::Millis kTickInterval{100};
// How long the button may take to show after a drag, or to go after a click.
constexpr std::chrono::milliseconds kShowTimeout{5000};
// Long enough for many ticks: a button that was going to show would have shown by then.
constexpr std::chrono::milliseconds kNothingShowsWithin{2000};
// The editor handles the pointer's steps during a drag as they come.
constexpr char kDragStepPause[] = "0.1";

// Two lines; the drag runs over "quick brown" on the first. (Qt reports every line of a plain
// multi-line field at the first line's height, so the drag stays on that line.)
const QString kText = QStringLiteral("The quick brown fox\njumps over the lazy dog");
constexpr int64_t kDragStart = 4;  // "q"
constexpr int64_t kDragLast = 14;  // the "n" of "brown"
constexpr int64_t kShiftArrowStart = 4;
constexpr int kShiftArrowSteps = 5;

std::string caseName(const ::testing::TestParamInfo<HostProcess::Toolkit>& info) {
  return HostProcess::name(info.param);
}

// Points just inside a character's left or right edge, half way down.
enum class Edge { Left, Right };
QPoint pointOf(const ax::Rect& rect, Edge edge) {
  const double x = edge == Edge::Left ? rect.x + 1 : rect.x + rect.width - 1;
  return QPoint(int(x), int(rect.y + rect.height / 2));
}

// The polish button's watcher wired as the application wires it (accessibility, the input
// monitor, the panels, the capture cascade), beside one of our editors with its multi-line field
// focused. The watcher's usage events are recorded.
class PolishPopoverX11 : public ::testing::TestWithParam<HostProcess::Toolkit> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(workspace.isConnected()) << "needs scripts/with-x-session";
    ASSERT_TRUE(monitor.buttonRecord().available) << "needs XInput 2.1 raw events";
    HostProcess::Options options;
    options.single = QStringLiteral("single");
    options.multi = kText;
    options.focus = HostProcess::Field::Multi;
    options.selection = ax::Range{0, 0};
    ASSERT_TRUE(host.start(GetParam(), options)) << host.errorOutput().toStdString();
    field = testsupport::bringForwardAndFindFocusedField(workspace, system, host.pid(),
                                                         testsupport::FocusWait::FocusedFieldAndFrontmost);
    ASSERT_TRUE(field) << "the editor never came to the front";
    editorWindow = activeWindow();
    ASSERT_FALSE(editorWindow.isEmpty());

    PolishPopoverServices s;
    s.scheduler = &scheduler;
    s.preferences = &preferences;
    s.workspace = &workspace;
    s.screens = &screens;
    s.panels = &panels;
    s.inputMonitor = &monitor;
    s.keyboard = &synth;
    s.accessibility = &system;
    s.mainBundleIdentifier = QStringLiteral("ai.zenquill.test.Watcher");
    s.captureSelectionAXOnly = [this] { return cascade.captureSelectionAXOnly(); };
    s.captureSelectionByClipboard = [this] { return clipboard.captureSelectionByClipboard(); };
    s.triggerRewrite = [this](bool, bool, bool, bool) { ++rewrites; };
    s.trackEvent = [this](const QString& event, const QMap<QString, QString>& properties, const std::optional<QString>&,
                          const std::optional<QString>&) {
      events << event + (properties.contains(QStringLiteral("reason"))
                             ? QStringLiteral(" ") + properties.value(QStringLiteral("reason"))
                             : QString());
    };
    manager = std::make_unique<PolishPopoverManager>(std::move(s));
    manager->start(kTickInterval);
  }
  void TearDown() override { manager.reset(); }

  std::optional<ax::Range> selection() { return AXManager::selectedRange(field); }
  // A point on one character of the field, in root coordinates.
  QPoint characterPoint(int64_t offset, Edge edge) {
    const std::optional<ax::Rect> bounds = AXManager::boundsForRange(ax::Range{offset, 1}, field);
    EXPECT_TRUE(bounds) << "no bounds for offset " << offset;
    return bounds ? pointOf(*bounds, edge) : QPoint();
  }
  // Runs one xdotool command while the loop is served, so the input monitor and the watcher's
  // ticks see the pointer as it moves and its buttons as they go down and up, as they would in the
  // application.
  void xdotoolServingTheLoop(const QStringList& arguments) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(waitUntil([&] { return xdotool.state() == QProcess::NotRunning; }, kShowTimeout));
    ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
  }
  static QStringList xy(QPoint p) { return {QString::number(p.x()), QString::number(p.y())}; }
  // Presses at `from`, moves half way, then to `to` and releases there, at a hand's pace.
  void drag(QPoint from, QPoint to) {
    const QPoint half = (from + to) / 2;
    xdotoolServingTheLoop(QStringList{"mousemove"} + xy(from) +
                          QStringList{"mousedown", "1", "sleep", kDragStepPause, "mousemove"} + xy(half) +
                          QStringList{"sleep", kDragStepPause, "mousemove"} + xy(to) +
                          QStringList{"sleep", kDragStepPause, "mouseup", "1"});
  }
  void click(QPoint at) { xdotoolServingTheLoop(QStringList{"mousemove"} + xy(at) + QStringList{"click", "1"}); }
  bool shown() { return manager->presenter().window() && manager->presenter().window()->isVisible(); }
  // The bar's panel for a release at `point` (root coordinates), as the placement rules give it.
  QRect expectedPanel(QPoint mouseUp) {
    const QPointF anchor = screens.fromTopLeft(QPointF(mouseUp));
    const std::optional<platform::ScreenInfo> screen = screens.screenContainingOrMain(anchor);
    if (!screen) return {};
    const QRectF frame = PolishPopoverGeometry::popoverFrame(
        screen->visibleFrame, PolishPopoverSettings::currentButtonStyle(preferences), anchor);
    return screens.toTopLeft(frame).toRect();
  }
  // The window manager, accessibility and the field all still say the editor has the keyboard
  // and its selection.
  void expectEditorKeepsFocusAndSelection(const char* when, ax::Range expected) {
    EXPECT_EQ(activeWindow(), editorWindow) << when;
    EXPECT_TRUE(ax::platformEqual(AXManager::focusedElement(system), field)) << when;
    EXPECT_EQ(selection(), std::optional(expected)) << when;
  }
  // Drags over the text and waits for the button; answers the release point.
  QPoint dragUntilShown() {
    const QPoint from = characterPoint(kDragStart, Edge::Left);
    const QPoint to = characterPoint(kDragLast, Edge::Right);
    drag(from, to);
    EXPECT_TRUE(waitUntil([&] { return shown(); }, kShowTimeout)) << "no button after the drag";
    return to;
  }

  QTemporaryDir dir;
  platform::XdgDesktopEntries entries{{dir.path() + "/applications"}};
  platform::X11Workspace workspace{&entries};
  ax::AtspiSystem system{ax::AtspiSystem::Options{[this] { return workspace.frontmostProcess(); }, {}, {}}};
  platform::QtScheduler scheduler;
  platform::Preferences preferences;
  platform::QtScreens screens;
  platform::X11Compositing compositing;
  platform::QtPanels panels{[this] { return compositing.isActive(); }};
  platform::X11InputMonitor monitor;
  platform::XTestKeyboardSynth synth;
  KeyboardInput keyboard{synth};
  platform::QtPasteboard pasteboard;
  AccessibilityService accessibility{system, workspace, preferences, scheduler};
  ClipboardCapture clipboard{accessibility, keyboard, pasteboard};
  CaptureCascade cascade{accessibility, clipboard};
  std::unique_ptr<PolishPopoverManager> manager;
  HostProcess host;
  ax::ElementRef field;
  QString editorWindow;
  QStringList events;
  int rewrites = 0;
};

TEST_P(PolishPopoverX11, DragShowsTheButtonAtTheReleaseWhileTheEditorKeepsFocusAndSelection) {
  const QPoint released = dragUntilShown();
  ASSERT_TRUE(shown());
  const std::optional<ax::Range> dragged = selection();
  ASSERT_TRUE(dragged && dragged->length > 0) << "the drag selected nothing";
  // Where the drag ended within the last character depends on the toolkit's character boxes.
  EXPECT_EQ(dragged->location, kDragStart);
  settle();

  // Where the placement rules put it for the release point, as Qt and the X server see it.
  QWidget* panel = manager->presenter().window();
  const QRect expected = expectedPanel(released);
  EXPECT_EQ(panel->geometry(), expected);
  EXPECT_EQ(testsupport::windowGeometry(QString::number(panel->winId())), expected);
  expectEditorKeepsFocusAndSelection("with the button up", *dragged);
  testsupport::Screenshots::save(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                                 QStringLiteral("popover_x11_drag_%1").arg(HostProcess::name(GetParam())));

  // Its close button takes the click; the editor keeps everything.
  IconButton* close = manager->presenter().window()->view()->closeButton();
  click(close->mapToGlobal(close->rect().center()));
  EXPECT_TRUE(waitUntil([&] { return !manager->presenter().isShown(); }, kShowTimeout)) << "close did not close";
  settle();
  expectEditorKeepsFocusAndSelection("after the close button", *dragged);
  EXPECT_TRUE(events.contains(QStringLiteral("polish_writing_popup_close_pressed"))) << events.join(", ").toStdString();
  EXPECT_EQ(rewrites, 0);
  // The same selection does not bring it back.
  settle(kNothingShowsWithin);
  EXPECT_FALSE(manager->presenter().isShown());
}

TEST_P(PolishPopoverX11, ShiftArrowSelectionShowsNothing) {
  ASSERT_EQ(field->setAttributeValue(ax::Attribute::SelectedTextRange, ax::Range{kShiftArrowStart, 0}),
            ax::Error::Success);
  for (int i = 0; i < kShiftArrowSteps; ++i) testsupport::xdotool({"key", "--clearmodifiers", "shift+Right"});
  ASSERT_TRUE(waitUntil(
      [&] {
        return selection() == ax::Range{kShiftArrowStart, kShiftArrowSteps};
      },
      kShowTimeout))
      << "the keys did not select";
  EXPECT_FALSE(waitUntil([&] { return manager->presenter().isShown(); }, kNothingShowsWithin));
  EXPECT_TRUE(events.isEmpty()) << events.join(", ").toStdString();
}

TEST_P(PolishPopoverX11, ClickElsewhereDismisses) {
  dragUntilShown();
  ASSERT_TRUE(shown());
  // A click on the first character: away from the bar, but inside its panel's see-through margin.
  const QPoint elsewhere = characterPoint(0, Edge::Left);
  EXPECT_TRUE(manager->presenter().window()->geometry().contains(elsewhere));
  click(elsewhere);
  EXPECT_TRUE(waitUntil([&] { return !manager->presenter().isShown(); }, kShowTimeout));
  EXPECT_TRUE(events.contains(QStringLiteral("polish_writing_popup_dismissed outside-interaction")))
      << events.join(", ").toStdString();
  // The click went through to the editor: its caret moved there.
  EXPECT_TRUE(waitUntil([&] { return selection() && selection()->length == 0; }, kShowTimeout));
  EXPECT_EQ(activeWindow(), editorWindow);
}

INSTANTIATE_TEST_SUITE_P(Editors, PolishPopoverX11,
                         ::testing::Values(HostProcess::Toolkit::Qt, HostProcess::Toolkit::Gtk), caseName);

}  // namespace
}  // namespace zq
