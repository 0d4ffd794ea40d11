/*
 * Connects the feedback form's category button to the category submenu, which is shown through the
 * shared category controller. A press sends its usage event and then closes an open menu, or opens
 * one below the button. A chosen row sends its usage event, stores the category, tells the form
 * and closes the menu, in that order.
 */
#include "app/actionmenu/submenus/FeedbackCategoryPicker.h"

#include "app/actionmenu/submenus/FeedbackCategoryMenu.h"

namespace zq {

FeedbackCategoryPicker::FeedbackCategoryPicker(SendFeedbackControllers& controllers, UsageEventReporter events,
                                               std::function<void(FeedbackCategory)> onCategoryChanged)
    : controllers_(controllers), events_(std::move(events)), onCategoryChanged_(std::move(onCategoryChanged)) {}

void FeedbackCategoryPicker::pressCategoryButton() {
  events_.send(QStringLiteral("send_feedback_window_category_menu_pressed"),
               {{"source", "status_item"},
                {"surface", "action_menu.more"},
                {"control", "send_feedback_category_menu"},
                {"control_type", "submenu_item"}});
  // A second press while the menu is open closes it instead of opening another.
  if (controllers_.category.isPresented()) {
    controllers_.category.dismiss();
    return;
  }
  // With no button on screen yet the event is still sent, but no menu opens.
  if (!anchor_) return;
  // Copied now, so the check mark shows the category as it was at the press.
  const FeedbackCategory selected = category_;
  // The content factory and the row callback both capture this, so the picker must outlive the
  // open menu.
  controllers_.category.show(anchor_, SubmenuWindowController::kPlacementBelow, 0, [this, selected] {
    return FeedbackCategoryMenu::makeContent(selected, [this](FeedbackCategory chosen) { select(chosen); });
  });
}

void FeedbackCategoryPicker::select(FeedbackCategory category) {
  events_.send(QStringLiteral("send_feedback_window_category_selected"),
               {{"category", feedbackCategoryTelemetryValue(category)},
                {"source", "status_item"},
                {"surface", "action_menu.more"},
                {"control", "send_feedback_category_select"},
                {"control_type", "row"}});
  // The category is stored before the form is told, so a callback that reads category() sees the
  // new value.
  category_ = category;
  if (onCategoryChanged_) onCategoryChanged_(category);
  controllers_.category.dismiss();
}

}  // namespace zq
