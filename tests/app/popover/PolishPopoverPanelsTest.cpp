/*
 * Tests the polish popover's bar and its controls card, using the PopoverFixture fakes on the
 * manual scheduler. BarFixture.showBar selects a range, drags across it and ticks twice until the
 * bar shows, then clears the recorded events so each test sees only what its own actions send. The
 * tests cover the event each bar action sends and which actions keep the bar, and when the outside
 * mouse monitors come and go. They also cover the card's frequency, style and snooze segments, the
 * shortcut named in hover help, the window cut without compositing, and screenshots of every style
 * in light and dark palettes.
 */
#include <QApplication>

#include "app/actionmenu/HotkeyConfigurationService.h"
#include "app/popover/PolishPopoverControlsWindow.h"
#include "app/popover/PolishPopoverGeometry.h"
#include "app/popover/PolishPopoverWindow.h"
#include "app/popover/PolishSegmentedButton.h"
#include "app/popover/PolishWritingButton.h"
#include "app/popover/PopoverHoverHelp.h"
#include "app/popover/VerticalEllipsisButton.h"
#include "tests/app/popover/PopoverFixture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TestPalettes.h"

namespace zq::popovertest {
namespace {

using testsupport::StdoutCapture;

const QString kSentence = QStringLiteral("The quick brown fox jumps over the lazy dog.");

struct BarFixture : PopoverFixture {
  void showBar() {
    start();
    select(kSentence, {4, 15});
    drag({200, 300}, {320, 300});
    ticks(2);
    // An ASSERT in this void helper returns only from showBar, not from the calling test.
    ASSERT_TRUE(shown());
    events.clear();
  }
  PolishPopoverPresenter& presenter() { return manager->presenter(); }
  // The card is the view of the controls window, which the presenter owns.
  PolishPopoverControlsView* card() { return presenter().controlsWindow()->view(); }
};

// Mixing in BarFixture lets TEST_F bodies call its members directly. Loops still build a fresh
// BarFixture for each row.
class Panels : public ::testing::Test, public BarFixture {};

TEST_F(Panels, EachActionSendsItsEventAndPolishStartsOneRequestAfterTheDismissal) {
  struct Row {
    const char* name;
    std::function<void(PolishPopoverPresenter&)> act;
    QStringList events;
    bool stillShown;
  };
  // Each row gives one action, the event names it must send, and whether the bar must still be
  // shown afterwards.
  const std::vector<Row> rows = {
      {"polish",
       [](PolishPopoverPresenter& p) { p.window()->view()->polishButton()->click(); },
       {"polish_writing_popup_pressed"},
       false},
      {"close",
       [](PolishPopoverPresenter& p) { p.window()->view()->closeButton()->click(); },
       {"polish_writing_popup_close_pressed"},
       false},
      {"controls on and off",
       [](PolishPopoverPresenter& p) {
         p.toggleControls();
         p.toggleControls();
       },
       {"polish_writing_popup_controls_toggled", "polish_writing_popup_controls_toggled"},
       true},
      {"outside click",
       [](PolishPopoverPresenter& p) {
         p.handleOutsideInteraction("outside-interaction", {5, 5});
       },
       {"polish_writing_popup_dismissed"},
       false},
  };
  for (const Row& row : rows) {
    // A fresh fixture for each row, so no dismissal, event or trigger carries over from an earlier
    // row.
    BarFixture f;
    f.showBar();
    StdoutCapture out;
    row.act(f.presenter());
    EXPECT_EQ(f.eventNames(), row.events) << row.name;
    EXPECT_EQ(f.shown(), row.stillShown) << row.name;
    // Only the polish row may start a request, and it records exactly one trigger entry; every
    // other row records none.
    EXPECT_EQ(f.triggers, QString(row.name) == "polish" ? QStringList{"0100"} : QStringList{}) << row.name;
    if (!row.stillShown) {
      // The selection stays away until a new drag.
      f.ticks(5);
      EXPECT_FALSE(f.shown()) << row.name;
    }
  }
  BarFixture f;
  f.showBar();
  f.presenter().toggleControls();
  f.presenter().toggleControls();
  // The first toggle reports state on and the second reports off.
  EXPECT_EQ(f.events[0].properties.value("state"), "on");
  EXPECT_EQ(f.events[1].properties.value("state"), "off");
}

TEST_F(Panels, ClicksOnTheBarOrTheCardStayAndOutsideMonitorsComeAndGo) {
  showBar();
  // A shown bar has one global and one local mouse monitor installed.
  EXPECT_EQ(monitor.globalMouseMonitorCount(), 1u);
  EXPECT_EQ(monitor.localMouseMonitorCount(), 1u);
  const QRectF frame = presenter().windowFrame();
  // Frame coordinates have their origin at the bottom left, so y + height - 95 lies 95 points
  // below the top edge, on the bar.
  const QPointF onBar(frame.x() + 90, frame.y() + frame.height() - 95);
  monitor.mouseGlobal(platform::kMouseDown, screens.toTopLeft(onBar));
  platform.scheduler.runPending();
  EXPECT_TRUE(shown());
  // The transparent margin is not the bar: a click there reaches the editor and dismisses.
  const QPointF inMargin(frame.x() + 20, frame.y() + 20);
  EXPECT_FALSE(monitor.mouseLocal(nullptr, platform::kMouseScroll, screens.toTopLeft(inMargin), 4));
  platform.scheduler.runPending();
  EXPECT_FALSE(shown());
  EXPECT_EQ(events.back().properties.value("reason"), "outside-interaction");
  // The dismissal removes both monitors again.
  EXPECT_EQ(monitor.globalMouseMonitorCount(), 0u);
  EXPECT_EQ(monitor.localMouseMonitorCount(), 0u);
}

TEST_F(Panels, TheCardChangesSettingsAndTellsTheBar) {
  showBar();
  presenter().toggleControls();
  ASSERT_TRUE(presenter().isControlsVisible());
  EXPECT_TRUE(presenter().window()->view()->controlsButton()->isActive());
  // The card's frame is computed from the bar's frame for the polishWriting style.
  EXPECT_EQ(
      presenter().controlsFrame(),
      PolishPopoverGeometry::controlsFrame(presenter().windowFrame(), PolishPopoverPrimaryButtonStyle::polishWriting));
  // Defaults: Always and Full, no snooze.
  EXPECT_TRUE(card()->frequencySegments()[0]->isSelected());
  EXPECT_TRUE(card()->styleSegments()[0]->isSelected());
  for (auto* segment : card()->snoozeSegments()) EXPECT_FALSE(segment->isSelected());
  // The style selected already: nothing, the card stays open.
  events.clear();
  card()->styleSegments()[0]->click();
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(presenter().isControlsVisible());
  // A new style resizes the bar around its centre and closes the card.
  const double centre = presenter().windowFrame().center().x();
  card()->styleSegments()[2]->click();
  EXPECT_EQ(eventNames(), QStringList{"polish_writing_popup_button_style_icon_only_selected"});
  EXPECT_FALSE(presenter().isControlsVisible());
  // Segment 2 is icon-only, whose panel is 235 wide according to PolishPopoverGeometry.
  EXPECT_EQ(presenter().windowFrame().width(), 235);
  EXPECT_DOUBLE_EQ(presenter().windowFrame().center().x(), centre) << "re-computed from the locked anchor";
  // Minimal: the press event, then the change; Never dismisses without a dismissed event.
  presenter().toggleControls();
  events.clear();
  // Frequency segment 1 is Minimal; the card is reopened first because a change closes it.
  card()->frequencySegments()[1]->click();
  EXPECT_EQ(eventNames(), (QStringList{"polish_writing_popup_option_minimal_pressed",
                                       "polish_writing_popup_option_minimal_selected"}));
  presenter().toggleControls();
  events.clear();
  card()->frequencySegments()[2]->click();
  EXPECT_EQ(eventNames(),
            (QStringList{"polish_writing_popup_option_never_pressed", "polish_writing_popup_option_never_selected"}));
  EXPECT_FALSE(shown());
}

TEST_F(Panels, ASnoozeFromTheCardStartsItAndDismissesSilently) {
  showBar();
  presenter().toggleControls();
  events.clear();
  // Snooze segment 1 is one day, and it is stored as "oneDay".
  card()->snoozeSegments()[1]->click();
  EXPECT_EQ(eventNames(), QStringList{"polish_writing_popup_snooze_1_day_selected"});
  EXPECT_FALSE(shown());
  EXPECT_EQ(platform.preferences.stringValue(PolishPopoverSettings::kSnoozeOptionKey), "oneDay");
}

TEST_F(Panels, TheHoverHelpNamesTheShortcutTheLinuxWay) {
  HotkeyConfigurationService configuration(platform.preferences);
  auto s = services();
  // Swaps in a live HotkeyConfigurationService and rebuilds the manager, so the help text follows
  // shortcut changes.
  s.hotkeyConfiguration = [&configuration] { return &configuration; };
  manager = std::make_unique<PolishPopoverManager>(s);
  manager->start(Millis(100));
  select(kSentence, {4, 15});
  drag({200, 300}, {320, 300});
  ticks(2);
  ASSERT_TRUE(shown());
  PolishPopoverView* view = presenter().window()->view();
  EXPECT_EQ(PopoverHoverHelp::text(*view->polishButton()), "Polish Writing Super+Shift+X");
  EXPECT_EQ(PopoverHoverHelp::text(*view->controlsButton()), "Polish controls");
  configuration.setShortcut(
      ActionType::nextRewrite,
      KeyboardShortcut{35, KeyboardShortcut::kOption | KeyboardShortcut::kControl, QStringLiteral("p")});
  // The option flag shows as Alt and the control flag as Ctrl, and the key text is upper-cased.
  EXPECT_EQ(PopoverHoverHelp::text(*view->polishButton()), "Polish Writing Alt+Ctrl+P");
  configuration.setShortcut(ActionType::nextRewrite, std::nullopt);
  // Clearing the custom shortcut brings back the default text.
  EXPECT_EQ(PopoverHoverHelp::text(*view->polishButton()), "Polish Writing Super+Shift+X");
}

TEST_F(Panels, WithoutCompositingTheWindowIsCutToTheBar) {
  for (bool compositing : {false, true}) {
    BarFixture f;
    f.panels.compositing = compositing;
    f.showBar();
    const QRect bar = PolishPopoverGeometry::barRect(PolishPopoverPrimaryButtonStyle::polishWriting).toRect();
    // Intersecting with the bar must leave the cut's bounding box unchanged, so the cut never
    // extends past the bar in either mode the loop tries.
    EXPECT_EQ(f.panels.cutRegion(f.presenter().window()).boundingRect().adjusted(0, 0, 0, 0).intersected(bar),
              f.panels.cutRegion(f.presenter().window()).boundingRect());
    // Only with compositing is the window translucent; without it, the cut does the shaping.
    EXPECT_EQ(f.presenter().window()->testAttribute(Qt::WA_TranslucentBackground), compositing);
  }
}

TEST_F(Panels, PicturesOfTheBarInItsThreeStylesAndOfTheCard) {
  const std::pair<const char*, QPalette> looks[] = {{"light", testsupport::TestPalettes::light()},
                                                    {"dark", testsupport::TestPalettes::dark()}};
  for (const auto& [look, palette] : looks) {
    for (PolishPopoverPrimaryButtonStyle style : kAllPolishPopoverButtonStyles) {
      // Built directly without a presenter, so only palette, style and size shape the picture.
      PolishPopoverWindow window({});
      window.setPalette(palette);
      window.view()->setPalette(palette);
      window.view()->setButtonStyle(style);
      window.resize(int(PolishPopoverGeometry::panelWidth(style)), int(PolishPopoverGeometry::kPanelHeight));
      // The polish button takes the content width minus 55; for polishWriting this is the label's
      // text width.
      EXPECT_EQ(window.view()->polishButton()->width(), int(PolishPopoverGeometry::contentWidth(style)) - 55);
      EXPECT_FALSE(
          testsupport::Screenshots::save(window, QStringLiteral("popover-bar-%1-%2").arg(rawValue(style), look))
              .isEmpty());
    }
    PolishPopoverControlsWindow controls(platform.preferences, platform.scheduler, {});
    controls.setPalette(palette);
    controls.view()->setPalette(palette);
    controls.resize(int(PolishPopoverGeometry::kControlsWidth), int(PolishPopoverGeometry::kControlsHeight));
    const auto& segments = controls.view()->frequencySegments();
    // right() is x + width - 1, so a difference of 2 leaves one empty column. For example, first
    // at 0 with width 86 has right() 85, and the second at 87 leaves column 86 empty.
    EXPECT_EQ(segments[1]->x() - segments[0]->geometry().right(), 2) << "a one-point gap";
    EXPECT_NEAR(segments[0]->width(), 86, 1);
    EXPECT_FALSE(testsupport::Screenshots::save(controls, QStringLiteral("popover-controls-%1").arg(look)).isEmpty());
  }
}

}  // namespace
}  // namespace zq::popovertest
