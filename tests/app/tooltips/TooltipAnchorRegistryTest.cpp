/*
 * Covers the anchor registry, a table from TooltipAnchorID to a known frame and a weak box around
 * the view or rect source that stands for the anchor. Widgets enter it directly through
 * registerAnchor, or by being marked with TooltipAnchorModifier, which registers them with the
 * shared registry the fixture installs. Frames arrive separately through updateFrames, which only
 * touches existing entries. Every registration and every real frame change emits
 * anchorsWillChange, and a QSignalSpy counts them. The ID enum's name round trip and the
 * preference key that gathers frames from a widget tree are checked alongside.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "app/tooltips/TooltipAnchorCaptureView.h"
#include "app/tooltips/TooltipAnchorModifier.h"
#include "app/tooltips/TooltipAnchorPreferenceKey.h"
#include "app/tooltips/TooltipAnchorRegistry.h"
#include "tests/app/tooltips/TooltipTestContent.h"

namespace zq {
namespace {

using tooltiptest::turnLoop;

class TooltipAnchorRegistryTest : public ::testing::Test {
 protected:
  TooltipAnchorRegistryTest() { TooltipAnchorRegistry::setShared(&registry); }
  ~TooltipAnchorRegistryTest() override { TooltipAnchorRegistry::setShared(nullptr); }

  // Reads through the weak box, so a deleted view gives nullptr, just as a missing entry does.
  QWidget* viewOf(TooltipAnchorID id) const {
    const std::optional<TooltipAnchorData> entry = registry.lookup(id);
    return entry ? entry->viewBox->view.data() : nullptr;
  }

  TooltipAnchorRegistry registry;
  // Declared after the registry, so the spy connects to an object that is already constructed.
  QSignalSpy changes{&registry, &TooltipAnchorRegistry::anchorsWillChange};
};

// The IDs are dense: each ID's integer value equals its position in allTooltipAnchorIDs, and every
// name converts back to its ID. Parsing is exact, so a different case, a leading space or an empty
// string yields no ID.
TEST(TooltipAnchorIDTest, TwentyTwoCasesInOrderMadeFromTheirExactNames) {
  const QList<TooltipAnchorID>& all = allTooltipAnchorIDs();
  ASSERT_EQ(all.size(), 22);
  EXPECT_EQ(all.first(), TooltipAnchorID::menuBarStatusItem);
  EXPECT_EQ(all[12], TooltipAnchorID::traitClear);
  EXPECT_EQ(all.last(), TooltipAnchorID::onboardingStep5Tile);
  for (qsizetype i = 0; i < all.size(); ++i) {
    EXPECT_EQ(int(all[i]), int(i));
    EXPECT_EQ(tooltipAnchorIDFromName(tooltipAnchorIDName(all[i])), all[i]);
  }
  EXPECT_EQ(tooltipAnchorIDName(TooltipAnchorID::professionalWritingStyleMenuHeader),
            "professionalWritingStyleMenuHeader");
  const struct {
    const char* text;
    std::optional<TooltipAnchorID> id;
  } rows[] = {
      {"menuBarStatusItem", TooltipAnchorID::menuBarStatusItem},
      {"MenuBarStatusItem", std::nullopt},
      {"menubarstatusitem", std::nullopt},
      {" menuBarStatusItem", std::nullopt},
      {"traitPersuasive", TooltipAnchorID::traitPersuasive},
      {"", std::nullopt},
  };
  for (const auto& row : rows) EXPECT_EQ(tooltipAnchorIDFromName(row.text), row.id) << row.text;
}

// A first registration creates the entry with an empty frame. A later one keeps the frame already
// known, replaces the view and always builds a new box. The spy ends at 4: three registrations
// plus the one frame update, and each signal carries the ID as its argument.
TEST_F(TooltipAnchorRegistryTest, RegistrationKeepsTheKnownFrameAndEveryOneIsAChange) {
  QWidget first;
  QWidget second;
  registry.registerAnchor(TooltipAnchorID::traitsMenuHeader, &first);
  ASSERT_TRUE(registry.lookup(TooltipAnchorID::traitsMenuHeader));
  EXPECT_EQ(registry.lookup(TooltipAnchorID::traitsMenuHeader)->frame, QRectF());
  EXPECT_EQ(viewOf(TooltipAnchorID::traitsMenuHeader), &first);

  registry.updateFrames({{TooltipAnchorID::traitsMenuHeader, QRectF(10, 20, 100, 30)}});
  const std::shared_ptr<WeakViewBox> oldBox = registry.lookup(TooltipAnchorID::traitsMenuHeader)->viewBox;
  registry.registerAnchor(TooltipAnchorID::traitsMenuHeader, &second);
  EXPECT_EQ(registry.lookup(TooltipAnchorID::traitsMenuHeader)->frame, QRectF(10, 20, 100, 30));
  EXPECT_EQ(viewOf(TooltipAnchorID::traitsMenuHeader), &second);
  EXPECT_NE(registry.lookup(TooltipAnchorID::traitsMenuHeader)->viewBox, oldBox) << "a new box every time";
  // The same view again is still a change: registrations never compare.
  registry.registerAnchor(TooltipAnchorID::traitsMenuHeader, &second);
  EXPECT_EQ(changes.count(), 4);
  EXPECT_EQ(changes.first().first().value<TooltipAnchorID>(), TooltipAnchorID::traitsMenuHeader);
}

// An update for an ID that was never registered is dropped without a signal. A real update signals
// once for each ID whose frame differs: 2 for two new frames, none for identical frames, and 1
// when only traitNatural moves from y 10 to y 12.
TEST_F(TooltipAnchorRegistryTest, FramesNeverCreateEntriesAndOnlyRealChangesAreSignalled) {
  QWidget a;
  QWidget b;
  registry.registerAnchor(TooltipAnchorID::traitClear, &a);
  registry.registerAnchor(TooltipAnchorID::traitNatural, &b);
  changes.clear();

  registry.updateFrames({{TooltipAnchorID::traitConcise, QRectF(1, 2, 3, 4)}});
  EXPECT_FALSE(registry.lookup(TooltipAnchorID::traitConcise));
  EXPECT_EQ(registry.anchors().size(), 2u);
  EXPECT_EQ(changes.count(), 0);

  registry.updateFrames(
      {{TooltipAnchorID::traitClear, QRectF(0, 0, 10, 10)}, {TooltipAnchorID::traitNatural, QRectF(0, 10, 10, 10)}});
  EXPECT_EQ(changes.count(), 2);
  registry.updateFrames(
      {{TooltipAnchorID::traitClear, QRectF(0, 0, 10, 10)}, {TooltipAnchorID::traitNatural, QRectF(0, 10, 10, 10)}});
  EXPECT_EQ(changes.count(), 2) << "equal frames: no change";
  registry.updateFrames(
      {{TooltipAnchorID::traitClear, QRectF(0, 0, 10, 10)}, {TooltipAnchorID::traitNatural, QRectF(0, 12, 10, 10)}});
  EXPECT_EQ(changes.count(), 3);
  EXPECT_EQ(viewOf(TooltipAnchorID::traitNatural), &b) << "a frame keeps the registered view";
}

// isFound only asks whether the view still exists, while isOnScreen also needs the view shown
// inside a window. After the widget is deleted the entry stays, but its view pointer clears and
// its target is empty.
TEST_F(TooltipAnchorRegistryTest, GoneHiddenOrReparentedViewsReadAsAbsentOrOffScreen) {
  QWidget window;
  window.resize(300, 200);
  auto* row = new QWidget(&window);
  row->setGeometry(10, 10, 100, 20);
  window.show();
  registry.registerAnchor(TooltipAnchorID::traitClear, row);
  auto box = [&] { return registry.lookup(TooltipAnchorID::traitClear)->viewBox; };
  EXPECT_TRUE(box()->isOnScreen());

  row->hide();
  EXPECT_TRUE(box()->isFound());
  EXPECT_FALSE(box()->isOnScreen());
  row->show();
  EXPECT_TRUE(box()->isOnScreen());

  // Taken out of its window: still the anchor, but off screen.
  row->setParent(nullptr);
  EXPECT_TRUE(box()->isFound());
  EXPECT_FALSE(box()->isOnScreen());

  delete row;
  ASSERT_TRUE(registry.lookup(TooltipAnchorID::traitClear)) << "entries are never removed";
  EXPECT_FALSE(box()->view);
  EXPECT_FALSE(box()->isFound());
  EXPECT_TRUE(box()->target().isEmpty());
}

TEST_F(TooltipAnchorRegistryTest, RectProvidersStandForControlsThatAreNoWidgets) {
  // The lambda captures the optional by reference, so resetting the optional below changes what
  // the provider reports.
  std::optional<QRect> icon = QRect(700, 0, 24, 24);
  // No entry exists yet for this ID, so this frame is dropped and has no effect on the box below.
  registry.updateFrames({{TooltipAnchorID::menuBarStatusItem, QRectF(1, 1, 1, 1)}});
  registry.registerRectProvider(TooltipAnchorID::menuBarStatusItem, [&icon] { return icon; });
  // A provider entry has no view yet still counts as found; it is on screen only while the
  // provider returns a rect.
  const std::shared_ptr<WeakViewBox> box = registry.lookup(TooltipAnchorID::menuBarStatusItem)->viewBox;
  EXPECT_FALSE(box->view);
  EXPECT_TRUE(box->isFound());
  EXPECT_TRUE(box->isOnScreen());
  icon.reset();
  EXPECT_TRUE(box->isFound());
  EXPECT_FALSE(box->isOnScreen()) << "found but not on screen while the tray tells nothing";
}

TEST_F(TooltipAnchorRegistryTest, MarkedControlsRegisterWhenShownMovedResizedOrReparented) {
  QWidget window;
  window.resize(300, 200);
  auto* row = new QWidget(&window);
  // Marking a widget whose window has not been shown registers nothing. Once the window shows,
  // registration lands after the loop turns.
  TooltipAnchorModifier::apply(*row, TooltipAnchorID::traitConcise);
  EXPECT_EQ(TooltipAnchorModifier::anchorOf(*row), TooltipAnchorID::traitConcise);
  EXPECT_FALSE(registry.lookup(TooltipAnchorID::traitConcise)) << "nothing until it shows";

  window.show();
  turnLoop();
  EXPECT_EQ(viewOf(TooltipAnchorID::traitConcise), row);

  const struct {
    const char* what;
    std::function<void()> act;
  } rows[] = {
      {"move", [&] { row->move(40, 50); }},
      {"resize", [&] { row->resize(120, 30); }},
      {"reparent",
       [&] {
         auto* panel = new QWidget(&window);
         panel->show();
         row->setParent(panel);
         row->show();
       }},
  };
  // Each act gets a fresh count. The check is for at least one change, because a single act may
  // cause more than one registration or frame update.
  for (const auto& row : rows) {
    changes.clear();
    row.act();
    turnLoop();
    EXPECT_GE(changes.count(), 1) << row.what;
  }

  // A second control with the same identifier takes over at its next registration.
  auto* other = new QWidget(&window);
  TooltipAnchorModifier::apply(*other, TooltipAnchorID::traitConcise);
  other->show();
  turnLoop();
  EXPECT_EQ(viewOf(TooltipAnchorID::traitConcise), other);

  // Marking a control that already shows registers it at once; marking it again renames it.
  auto* shown = new QWidget(&window);
  shown->show();
  TooltipAnchorModifier::apply(*shown, TooltipAnchorID::traitSimple);
  EXPECT_EQ(viewOf(TooltipAnchorID::traitSimple), shown);
  TooltipAnchorModifier::apply(*shown, TooltipAnchorID::traitAccurate);
  EXPECT_EQ(viewOf(TooltipAnchorID::traitAccurate), shown);
  EXPECT_EQ(TooltipAnchorModifier::anchorOf(*shown), TooltipAnchorID::traitAccurate);
}

TEST_F(TooltipAnchorRegistryTest, ACaptureViewWithoutIdentifierOrRegistryRegistersNothing) {
  QWidget window;
  auto* row = new QWidget(&window);
  // The capture view has no ID, so showing and moving the row neither registers nor signals
  // anything.
  new TooltipAnchorCaptureView(*row);
  window.show();
  row->move(5, 5);
  turnLoop();
  EXPECT_TRUE(registry.anchors().empty());
  EXPECT_EQ(changes.count(), 0);

  // Without any registry at all it is inert too.
  TooltipAnchorRegistry::setShared(nullptr);
  auto* marked = new QWidget(&window);
  // Marked after the shared registry is cleared, so there is nowhere to register, and the
  // fixture's registry, no longer shared, stays empty.
  TooltipAnchorModifier::apply(*marked, TooltipAnchorID::traitClear);
  marked->show();
  turnLoop();
  EXPECT_TRUE(registry.anchors().empty());

  // One given explicitly is used whatever the shared one is.
  TooltipAnchorRegistry own;
  auto* ownRow = new QWidget(&window);
  TooltipAnchorModifier::apply(*ownRow, TooltipAnchorID::traitFriendly, &own);
  ownRow->show();
  turnLoop();
  ASSERT_TRUE(own.lookup(TooltipAnchorID::traitFriendly));
  EXPECT_EQ(own.lookup(TooltipAnchorID::traitFriendly)->viewBox->view, ownRow);
}

// collect walks the tree under the widget it is given and skips hidden widgets.
// sendFeedbackSendButton is marked twice, and the copy on the window comes after the panel in tree
// order, so its frame (5, 250, 40, 20) wins. Frames are in the top-level window's coordinates: the
// category button at (100, 10) inside a panel at (20, 30) yields (120, 40). Collecting from the
// panel alone leaves out the window's duplicate, so the panel's send button at (10, 10) reads (30,
// 40).
TEST_F(TooltipAnchorRegistryTest, PreferenceKeyCollectsShownMarkedControlsLaterInTreeOrderWinning) {
  QWidget window;
  window.resize(400, 300);
  auto* panel = new QWidget(&window);
  panel->setGeometry(20, 30, 300, 200);
  auto* send = new QWidget(panel);
  send->setGeometry(10, 10, 80, 24);
  auto* category = new QWidget(panel);
  category->setGeometry(100, 10, 80, 24);
  auto* hidden = new QWidget(panel);
  hidden->setGeometry(0, 0, 5, 5);
  auto* duplicate = new QWidget(&window);  // after the panel in tree order
  duplicate->setGeometry(5, 250, 40, 20);
  TooltipAnchorModifier::apply(*send, TooltipAnchorID::sendFeedbackSendButton);
  TooltipAnchorModifier::apply(*category, TooltipAnchorID::sendFeedbackCategoryButton);
  TooltipAnchorModifier::apply(*hidden, TooltipAnchorID::sendFeedbackHelpButton);
  TooltipAnchorModifier::apply(*duplicate, TooltipAnchorID::sendFeedbackSendButton);
  window.show();
  hidden->hide();

  const TooltipAnchorFrames frames = TooltipAnchorPreferenceKey::collect(window);
  const TooltipAnchorFrames expected = {
      {TooltipAnchorID::sendFeedbackSendButton, QRectF(5, 250, 40, 20)},
      {TooltipAnchorID::sendFeedbackCategoryButton, QRectF(120, 40, 80, 24)},
  };
  EXPECT_EQ(frames, expected);
  // Collected from the panel, the frames are still in the window's coordinates.
  EXPECT_EQ(TooltipAnchorPreferenceKey::collect(*panel).at(TooltipAnchorID::sendFeedbackSendButton),
            QRectF(30, 40, 80, 24));

  // The lookup relies on the marked widgets having registered with the shared registry when the
  // window showed, since frame updates never create entries.
  registry.updateFrames(frames);
  EXPECT_EQ(registry.lookup(TooltipAnchorID::sendFeedbackCategoryButton)->frame, QRectF(120, 40, 80, 24));
}

}  // namespace
}  // namespace zq
