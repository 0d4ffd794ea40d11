/*
 * Fills the shared writing-submenu frame with one checkable row per displayed trait. Rows come
 * from the trait store, passed through SubmenuRules with a session order captured on first
 * appearance. A toggle sends a usage event, updates the shared SubmenuTraitState and notifies,
 * then persists through the stores. The base class's changed() handler then redraws the checks or
 * the rows. Header and footer controls send their own events, hide the shared hover tooltip and
 * hand off to the caller's actions.
 */
#include "app/actionmenu/submenus/TraitsSubmenu.h"

#include "app/actionmenu/submenus/MenuRow.h"
#include "app/actionmenu/submenus/SubmenuRules.h"
#include "app/tooltips/HoverTooltipManager.h"
#include "app/tooltips/HoverTooltipModifier.h"
#include "app/tooltips/TooltipAnchorModifier.h"

namespace zq {

namespace {
constexpr int kCheckmarkPixelSize = 13;
}  // namespace

// build() runs here, not in the base constructor, because it calls the virtual makeRows(). That
// call would not reach this override while the base is still being constructed.
TraitsSubmenu::TraitsSubmenu(SubmenuTraitState& state, SubmenuStores stores, UsageEventReporter events, Actions actions,
                             Host host, QWidget* parent)
    : WritingSubmenu(tr("Writing Traits for "), 9, QStringLiteral("Trait"),
                     tr("Open feedback to suggest a new writing trait"), state, std::move(stores), std::move(events),
                     std::move(host), parent),
      actions_(std::move(actions)) {
  build();
}

std::vector<DesiredWritingTrait> TraitsSubmenu::displayedTraits() const {
  // A missing store hook gives no traits.
  const std::vector<DesiredWritingTrait> base =
      stores_.orderedTraits ? stores_.orderedTraits() : std::vector<DesiredWritingTrait>{};
  return SubmenuRules::displayedTraits(base, state_.selectedTraitIDs, sessionOrder_);
}

void TraitsSubmenu::prepareSessionOrder() {
  reloadSelectedProfession();
  // The order is taken once, from what is displayed the first time; later calls keep it. If
  // nothing was displayed, the order stays empty and is taken again next time.
  if (sessionOrder_.empty()) {
    for (const DesiredWritingTrait& trait : displayedTraits()) sessionOrder_.push_back(trait.id);
  }
}

QList<MenuRow*> TraitsSubmenu::makeRows() {
  QList<MenuRow*> rows;
  for (const DesiredWritingTrait& trait : displayedTraits()) {
    auto* row = new MenuRow(trait.label);
    // The trait ID doubles as the row's object name, which refreshChecks uses to look up its
    // state.
    row->setObjectName(trait.id);
    const QString id = trait.id;
    // Membership is read at click time, so a click always flips the row's current state.
    row->onActivate = [this, id] { toggleTrait(id, !state_.selectedTraitIDs.count(id)); };
    if (const std::optional<TooltipAnchorID> anchor = SubmenuRules::traitAnchor(id)) {
      TooltipAnchorModifier::apply(*row, *anchor);
    }
    HoverTooltipModifier::apply(*row, SubmenuRules::traitTooltipText(trait), HoverTooltipPlacement::right, std::nullopt,
                                host_.tooltipMaxWidth);
    rows << row;
  }
  // Checks are set here rather than through refreshChecks, because the base class stores this list
  // only after makeRows returns.
  for (MenuRow* row : rows) {
    const bool on = state_.selectedTraitIDs.count(row->objectName()) > 0;
    row->setTrailingSymbol(on ? QStringLiteral("checkmark") : QString(), kCheckmarkPixelSize, false);
    row->setAccessibleValue(on ? tr("On") : tr("Off"));
  }
  return rows;
}

// Updates marks and accessible values in place, without rebuilding rows; rows that are off get an
// empty symbol name.
void TraitsSubmenu::refreshChecks() {
  for (MenuRow* row : rows()) {
    const bool on = state_.selectedTraitIDs.count(row->objectName()) > 0;
    row->setTrailingSymbol(on ? QStringLiteral("checkmark") : QString(), kCheckmarkPixelSize, false);
    row->setAccessibleValue(on ? tr("On") : tr("Off"));
  }
}

// Every event from this submenu carries these two keys. insert replaces a caller's value under the
// same key; the caller's map is untouched because it is taken by value.
void TraitsSubmenu::send(const QString& event, QMap<QString, QString> properties) {
  properties.insert(QStringLiteral("source"), QStringLiteral("status_item"));
  properties.insert(QStringLiteral("surface"), QStringLiteral("action_menu.traits"));
  events_.send(event, properties);
}

void TraitsSubmenu::toggleTrait(const QString& traitID, bool on) {
  // The event is sent before the state changes, and also when on already matches the current
  // state.
  send(QStringLiteral("action_menu_trait_toggled"),
       {{"traitId", traitID}, {"control", "trait_toggle"}, {"control_type", "row"}, {"state", on ? "on" : "off"}});
  // Inserting a present ID or erasing an absent one changes nothing.
  if (on) {
    state_.selectedTraitIDs.insert(traitID);
  } else {
    state_.selectedTraitIDs.erase(traitID);
  }
  // Redraws the check marks here and tells the host of the new selection.
  state_.notifyChanged();
  // Saved with tracking on, after listeners have seen the new selection; the per-application cache
  // is updated last.
  if (stores_.saveDesiredWritingTraitIDs) stores_.saveDesiredWritingTraitIDs(state_.selectedTraitIDs, true);
  if (stores_.cacheTraitStatesForActiveBundle) stores_.cacheTraitStatesForActiveBundle();
}

void TraitsSubmenu::handleSuggest() {
  send(QStringLiteral("action_menu_suggest_trait_pressed"),
       {{"category", "feature"}, {"control", "suggest_trait"}, {"control_type", "submenu_item"}});
  // Hides any shared hover tooltip before handing off.
  HoverTooltipManager::hideShared();
  if (actions_.onSuggestTrait) actions_.onSuggestTrait();
}

void TraitsSubmenu::handleSaveAndRefresh() {
  send(QStringLiteral("action_menu_traits_save_and_refresh_pressed"),
       {{"control", "traits_save_refresh"}, {"control_type", "button"}});
  HoverTooltipManager::hideShared();
  // Refresh runs before close.
  if (actions_.onRefresh) actions_.onRefresh();
  if (actions_.onClose) actions_.onClose();
}

void TraitsSubmenu::handleClose() {
  send(QStringLiteral("action_menu_traits_done_pressed"), {{"control", "traits_done"}, {"control_type", "button"}});
  HoverTooltipManager::hideShared();
  if (actions_.onClose) actions_.onClose();
}

}  // namespace zq
