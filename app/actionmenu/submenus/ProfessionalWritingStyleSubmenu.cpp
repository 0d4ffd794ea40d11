/*
 * Builds the professional writing style submenu on top of WritingSubmenu: one MenuRow per
 * profession, with a check mark on the selected one. The rows come from the store's catalogue,
 * arranged by a session order that is computed once with the selection first. Choosing a row
 * reports a usage event, updates the shared SubmenuTraitState, stores the choice globally through
 * stores_.selectProfession, and stores it per application when a bundle id resolves. The footer
 * handlers report an event, hide the shared tooltip and run the matching Actions callbacks, ending
 * with onClose.
 */
#include "app/actionmenu/submenus/ProfessionalWritingStyleSubmenu.h"

#include "app/actionmenu/submenus/MenuRow.h"
#include "app/actionmenu/submenus/SubmenuRules.h"
#include "app/tooltips/HoverTooltipManager.h"
#include "app/tooltips/HoverTooltipModifier.h"
#include "platform/foundation/LogLine.h"

namespace zq {

namespace {
constexpr int kCheckmarkPixelSize = 13;
}  // namespace

ProfessionalWritingStyleSubmenu::ProfessionalWritingStyleSubmenu(SubmenuTraitState& state, SubmenuStores stores,
                                                                 UsageEventReporter events, Actions actions, Host host,
                                                                 std::vector<QString> sessionOrderedProfessionIDs,
                                                                 QWidget* parent)
    : WritingSubmenu(tr("Professional Writing Style for "), 10, QStringLiteral("Style"),
                     tr("Suggest a new professional writing style"), state, std::move(stores), std::move(events),
                     std::move(host), parent),
      actions_(std::move(actions)),
      sessionOrder_(std::move(sessionOrderedProfessionIDs)) {
  // Called in the derived constructor, where virtual calls reach this class's overrides such as
  // makeRows. A base constructor would not dispatch to them.
  build();
}

// Without a professions store the catalogue is empty, so no rows are shown.
std::vector<DesiredWritingProfession> ProfessionalWritingStyleSubmenu::displayedProfessions() const {
  const std::vector<DesiredWritingProfession> catalogue =
      stores_.professions ? stores_.professions() : std::vector<DesiredWritingProfession>{};
  return SubmenuRules::displayedProfessions(catalogue, sessionOrder_);
}

// The selection is reloaded first because the session order puts it at the front. The order is
// only computed while empty, so it stays fixed after that. For example, catalogue [a, b, c] with c
// selected gives [c, a, b].
void ProfessionalWritingStyleSubmenu::prepareSessionOrder() {
  reloadSelectedProfession();
  if (sessionOrder_.empty() && stores_.professions) {
    sessionOrder_ = SubmenuRules::makeSessionOrderedProfessionIDs(stores_.professions(), state_.selectedProfessionID);
  }
}

// The rows are stale when the count differs, or when any position's id (kept in objectName) or
// label no longer matches. A renamed profession is therefore enough to need new rows.
bool ProfessionalWritingStyleSubmenu::rowsOutdated() const {
  const std::vector<DesiredWritingProfession> shown = displayedProfessions();
  if (shown.size() != size_t(rows().size())) return true;
  for (size_t k = 0; k < shown.size(); ++k) {
    if (rows()[qsizetype(k)]->objectName() != shown[k].id || rows()[qsizetype(k)]->text() != shown[k].label)
      return true;
  }
  return false;
}

// Each row's objectName carries its profession id, which the check-mark and staleness code match
// on. The id is captured by value, so the callback does not depend on the loop variable.
QList<MenuRow*> ProfessionalWritingStyleSubmenu::makeRows() {
  QList<MenuRow*> rows;
  for (const DesiredWritingProfession& profession : displayedProfessions()) {
    auto* row = new MenuRow(profession.label);
    row->setObjectName(profession.id);
    const QString id = profession.id;
    row->onActivate = [this, id] { selectProfession(id); };
    // A tooltip is attached only when the profession has a description that is not blank.
    if (const std::optional<QString> tooltip = SubmenuRules::professionTooltipText(profession)) {
      HoverTooltipModifier::apply(*row, *tooltip, HoverTooltipPlacement::right, std::nullopt, host_.tooltipMaxWidth);
    }
    rows << row;
  }
  // Marks the selected row the same way refreshChecks does: a check mark and "Selected", and no
  // symbol with "Not selected" for the others.
  for (MenuRow* row : rows) {
    const bool on = row->objectName() == state_.selectedProfessionID;
    row->setTrailingSymbol(on ? QStringLiteral("checkmark") : QString(), kCheckmarkPixelSize, false);
    row->setAccessibleValue(on ? tr("Selected") : tr("Not selected"));
  }
  return rows;
}

void ProfessionalWritingStyleSubmenu::refreshChecks() {
  for (MenuRow* row : rows()) {
    const bool on = row->objectName() == state_.selectedProfessionID;
    row->setTrailingSymbol(on ? QStringLiteral("checkmark") : QString(), kCheckmarkPixelSize, false);
    row->setAccessibleValue(on ? tr("Selected") : tr("Not selected"));
  }
}

// properties is a by-value copy, so the caller's map is untouched. QMap::insert replaces any
// "source" or "surface" key the caller passed.
void ProfessionalWritingStyleSubmenu::send(const QString& event, QMap<QString, QString> properties) {
  properties.insert(QStringLiteral("source"), QStringLiteral("status_item"));
  // The writing-style menu reports under the traits surface, as the traits menu does.
  properties.insert(QStringLiteral("surface"), QStringLiteral("action_menu.traits"));
  events_.send(event, properties);
}

// The order is: report the event, update and announce the shared state, store the selection
// globally, then cache it for the current application.
void ProfessionalWritingStyleSubmenu::selectProfession(const QString& professionID) {
  send(QStringLiteral("action_menu_profession_selected"),
       {{"professionId", professionID}, {"control", "profession_select"}, {"control_type", "row"}});
  state_.selectedProfessionID = professionID;
  // Redraws the check marks here and tells the host of the new selection.
  state_.notifyChanged();
  if (stores_.selectProfession) stores_.selectProfession(professionID, true);
  const std::optional<QString> bundle = stores_.resolvedBundleID ? stores_.resolvedBundleID() : std::nullopt;
  // Without a resolved bundle id the per-application cache is skipped, but the global selection
  // above has already been stored.
  if (!bundle) {
    logLine("[ZQ-Mac][Profession] Unable to cache profession - no active bundleID");
    return;
  }
  const std::optional<QString> stored = stores_.storedProfessionID ? stores_.storedProfessionID() : std::nullopt;
  // The normalizer is applied to the value read back from storedProfessionID. Only when there is
  // no normalizer is professionID passed through directly.
  const QString normalized = stores_.normalizedProfessionID ? stores_.normalizedProfessionID(stored) : professionID;
  if (stores_.setProfession) stores_.setProfession(normalized, *bundle);
}

// Hides the shared tooltip before handing off to the add-style flow, then closes the menu.
void ProfessionalWritingStyleSubmenu::handleSuggest() {
  send(QStringLiteral("action_menu_add_profession_style_pressed"),
       {{"category", "feature"}, {"control", "profession_add_style"}, {"control_type", "submenu_item"}});
  HoverTooltipManager::hideShared();
  if (actions_.onAddStyle) actions_.onAddStyle();
  if (actions_.onClose) actions_.onClose();
}

void ProfessionalWritingStyleSubmenu::handleSaveAndRefresh() {
  send(QStringLiteral("action_menu_profession_save_and_refresh_pressed"),
       {{"control", "profession_save_refresh"}, {"control_type", "button"}});
  HoverTooltipManager::hideShared();
  // The order is save, then refresh, then close. Each step is skipped when its callback is not
  // set.
  if (actions_.onSave) actions_.onSave();
  if (actions_.onRefresh) actions_.onRefresh();
  if (actions_.onClose) actions_.onClose();
}

void ProfessionalWritingStyleSubmenu::handleClose() {
  send(QStringLiteral("action_menu_profession_done_pressed"),
       {{"control", "profession_done"}, {"control_type", "button"}});
  HoverTooltipManager::hideShared();
  if (actions_.onClose) actions_.onClose();
}

}  // namespace zq
