/*
 * Opens, closes and fills the review window's two submenu panels through the shared
 * DiffOverlayControllers. A button press goes through toggle, which either closes the open panel
 * or reports the press, dismisses the other panel and shows its own below the anchor with a
 * content factory. The factories build a submenu over the shared trait-state mirror, wrap it in
 * chrome, and route its close, refresh and feedback requests back here or to the window's actions.
 * panelsChanged is emitted when a panel opens and through the controller's callback, so the
 * buttons can follow.
 */
#include "app/review/ReviewMenuPanels.h"

#include "app/actionmenu/ActionMenuNotificationNames.h"
#include "app/actionmenu/TraitStateModel.h"
#include "app/actionmenu/submenus/ProfessionalWritingStyleSubmenu.h"
#include "app/actionmenu/submenus/SubmenuChrome.h"
#include "app/actionmenu/submenus/SubmenuRules.h"
#include "app/actionmenu/submenus/TraitsSubmenu.h"
#include "app/review/DiffOverlayActions.h"
#include "app/review/DiffOverlayControllers.h"
#include "platform/foundation/NotificationCenter.h"

namespace zq {

ReviewMenuPanels::ReviewMenuPanels(Services services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      controllers_(services_.controllers),
      mirror_(std::make_shared<TraitStateMirror>(*services_.traitState)) {
  Q_ASSERT(services_.controllers && services_.traitState && services_.actions);
}

// controllers_ is a QPointer, so this returns null once the controllers object is destroyed;
// toggle checks for that before using either controller.
SubmenuWindowController* ReviewMenuPanels::controller(Menu menu) const {
  if (!controllers_) return nullptr;
  return menu == Menu::writingStyle ? &controllers_->professionalWritingStyle : &controllers_->traits;
}

bool ReviewMenuPanels::isWritingStyleOpen() const {
  return controllers_ && controllers_->professionalWritingStyle.isPresented();
}

bool ReviewMenuPanels::isTraitsOpen() const { return controllers_ && controllers_->traits.isPresented(); }

void ReviewMenuPanels::toggleWritingStyleMenu(QWidget* anchor) { toggle(Menu::writingStyle, anchor); }

void ReviewMenuPanels::toggleTraitsMenu(QWidget* anchor) { toggle(Menu::traits, anchor); }

void ReviewMenuPanels::toggle(Menu menu, QWidget* anchor) {
  SubmenuWindowController* own = controller(menu);
  SubmenuWindowController* other = controller(menu == Menu::writingStyle ? Menu::traits : Menu::writingStyle);
  if (!own || !other) return;
  // A press on the open panel's button closes it; only an opening press is reported.
  if (own->isPresented()) {
    own->dismiss();
    return;
  }
  services_.events.send(menu == Menu::writingStyle
                            ? QStringLiteral("review_window_professional_writing_style_menu_pressed")
                            : QStringLiteral("review_window_traits_menu_pressed"),
                        {});
  other->dismiss();
  // Without an anchor the press is still reported and the other panel still closes, but nothing
  // opens.
  if (!anchor) return;
  // The height is measured before showing, and the factory captures it by value, so the content is
  // built for that room.
  const std::optional<double> availableHeight =
      own->availableSubmenuHeight(anchor, SubmenuWindowController::kPlacementBelow);
  // The factory and the callback may run after this object is gone, and QPointer lets them see
  // that. A lost owner yields an empty widget rather than null.
  QPointer<ReviewMenuPanels> self(this);
  own->show(
      anchor, SubmenuWindowController::kPlacementBelow, 0,
      [self, menu, availableHeight]() -> QWidget* {
        if (!self) return new QWidget;
        return menu == Menu::writingStyle ? self->writingStylePanelContent(availableHeight)
                                          : self->traitsPanelContent(availableHeight);
      },
      [self] {
        if (self) Q_EMIT self->panelsChanged();
      });
  Q_EMIT panelsChanged();
}

void ReviewMenuPanels::dismissAll() {
  if (!controllers_) return;
  controllers_->professionalWritingStyle.dismiss();
  controllers_->traits.dismiss();
}

void ReviewMenuPanels::writingStyleButtonAppeared() {
  if (!services_.traitState) return;
  // The bundle ID is refreshed first. The selected profession is then overwritten with the stored
  // one, which may have been chosen elsewhere.
  services_.traitState->refreshBundleID();
  services_.traitState->setSelectedProfessionID(services_.traitState->storedProfessionID());
}

void ReviewMenuPanels::traitsButtonAppeared() {
  if (services_.traitState) services_.traitState->refreshBundleID();
}

QWidget* ReviewMenuPanels::writingStylePanelContent(std::optional<double> availableHeight) {
  // Every callback holds QPointers rather than this. A submenu that outlives the controllers, the
  // actions or this object then does nothing when pressed.
  QPointer<DiffOverlayControllers> controllers = controllers_;
  QPointer<DiffOverlayActions> actions = services_.actions;
  QPointer<ReviewMenuPanels> self(this);
  ProfessionalWritingStyleSubmenu::Actions menuActions;
  menuActions.onClose = [controllers] {
    if (controllers) controllers->professionalWritingStyle.dismiss();
  };
  menuActions.onSave = [] {};
  // The submenu closes itself after asking for the refresh.
  menuActions.onRefresh = [actions] {
    if (actions) actions->refresh(QStringLiteral("review_window_professional_writing_style_refresh_pressed"));
  };
  menuActions.onAddStyle = [self] {
    if (self) self->openSendFeedback(FeedbackCategory::feature);
  };
  WritingSubmenu::Host host;
  host.availableMenuHeight = availableHeight;
  host.tooltipMaxWidth = kTooltipMaxWidth;
  host.onContentSizeChange = [controllers] {
    if (controllers) controllers->professionalWritingStyle.scheduleFitToContent();
  };
  // Each opening lists the style selected at that moment first.
  std::vector<QString> order;
  // Without a professions store the order stays empty; otherwise the store's list is reordered
  // around the current selection.
  if (services_.stores.professions) {
    order = SubmenuRules::makeSessionOrderedProfessionIDs(services_.stores.professions(),
                                                          services_.traitState->selectedProfessionID());
  }
  // The submenu gets the mirror's state, and chrome keeps the mirror alive for as long as the
  // panel exists.
  auto* menu = new ProfessionalWritingStyleSubmenu(mirror_->state(), services_.stores, services_.events,
                                                   std::move(menuActions), std::move(host), std::move(order));
  return chrome(menu, ProfessionalWritingStyleSubmenu::kWidth);
}

QWidget* ReviewMenuPanels::traitsPanelContent(std::optional<double> availableHeight) {
  QPointer<DiffOverlayControllers> controllers = controllers_;
  QPointer<ReviewMenuPanels> self(this);
  TraitsSubmenu::Actions menuActions;
  menuActions.onClose = [controllers] {
    if (controllers) controllers->traits.dismiss();
  };
  menuActions.onRefresh = [self] {
    if (self) self->refreshFromTraitsMenu();
  };
  menuActions.onSuggestTrait = [self] {
    if (self) self->suggestTrait();
  };
  WritingSubmenu::Host host;
  host.availableMenuHeight = availableHeight;
  host.tooltipMaxWidth = kTooltipMaxWidth;
  host.onContentSizeChange = [controllers] {
    if (controllers) controllers->traits.scheduleFitToContent();
  };
  auto* menu =
      new TraitsSubmenu(mirror_->state(), services_.stores, services_.events, std::move(menuActions), std::move(host));
  return chrome(menu, TraitsSubmenu::kWidth);
}

QWidget* ReviewMenuPanels::chrome(QWidget* submenu, int width) const {
  auto* panel = new SubmenuChrome(submenu, width);
  // The submenu holds the state by reference: it stays until the submenu is gone.
  connect(panel, &QObject::destroyed, [keep = mirror_] {});
  return panel;
}

void ReviewMenuPanels::refreshFromTraitsMenu() {
  // No usage event of its own: the submenu reported its button. Applying blocks the refresh only.
  if (services_.actions) services_.actions->refresh(std::nullopt);
  // The refresh is asked for before the panel closes. If the actions are gone, the panel still
  // closes.
  if (controllers_) controllers_->traits.dismiss();
}

void ReviewMenuPanels::suggestTrait() {
  // The traits panel closes before feedback is requested. The writing style's add-style path posts
  // without dismissing anything.
  if (controllers_) controllers_->traits.dismiss();
  openSendFeedback(FeedbackCategory::feature);
}

void ReviewMenuPanels::openSendFeedback(FeedbackCategory category) {
  // Without a notification center the request is dropped silently.
  if (services_.notifications) services_.notifications->post(ActionMenuNotificationNames::kOpenSendFeedback, category);
}

}  // namespace zq
