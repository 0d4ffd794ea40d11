/*
 * Checks that the action-menu model emits stateWillChange with the incoming state while state()
 * still returns the old one, and that submenu destinations convert to and from their raw strings
 * exactly.
 */
#include <gtest/gtest.h>

#include "app/actionmenu/ActionMenuModel.h"
#include "app/actionmenu/ActionMenuSubmenuDestination.h"

namespace zq {
namespace {

TEST(ActionMenuModelTest, AnnouncesTheNewStateBeforeStoringIt) {
  ActionMenuModel model(ActionMenuState{true, true});
  std::vector<std::pair<ActionMenuState, ActionMenuState>> seen;  // (announced, stored at the time)
  QObject::connect(&model, &ActionMenuModel::stateWillChange,
                   [&](const ActionMenuState& next) { seen.emplace_back(next, model.state()); });
  const ActionMenuState next{true, true, true};
  model.setState(next);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, next);
  EXPECT_EQ(seen[0].second, (ActionMenuState{true, true}));
  EXPECT_EQ(model.state(), next);
}

TEST(ActionMenuModelTest, SubmenuDestinationsByExactRawValue) {
  EXPECT_EQ(actionMenuSubmenuDestination("traits"), ActionMenuSubmenuDestination::traits);
  // Lookup is case-sensitive: "Traits" matches nothing.
  EXPECT_EQ(actionMenuSubmenuDestination("Traits"), std::nullopt);
  // Each listed destination must survive a round trip through rawValue.
  for (auto destination : {ActionMenuSubmenuDestination::professionalWritingStyle, ActionMenuSubmenuDestination::traits,
                           ActionMenuSubmenuDestination::share, ActionMenuSubmenuDestination::seeMore}) {
    EXPECT_EQ(actionMenuSubmenuDestination(rawValue(destination)), destination);
  }
  EXPECT_EQ(rawValue(ActionMenuSubmenuDestination::professionalWritingStyle), "professionalWritingStyle");
}

}  // namespace
}  // namespace zq
