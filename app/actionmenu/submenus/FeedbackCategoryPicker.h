#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "app/actionmenu/FeedbackCategory.h"
#include "app/actionmenu/submenus/SendFeedbackControllers.h"
#include "app/backend/UsageEventReporter.h"

namespace zq {

// The feedback form's category button and menu: pressing the button toggles the menu below it,
// choosing a row sets the form's category and closes the menu; each sends its usage event first.
class FeedbackCategoryPicker {
 public:
  FeedbackCategoryPicker(SendFeedbackControllers& controllers, UsageEventReporter events,
                         std::function<void(FeedbackCategory)> onCategoryChanged);

  FeedbackCategory category() const { return category_; }
  void setCategory(FeedbackCategory category) { category_ = category; }
  // The category button, once it is on screen.
  void setAnchor(QWidget* anchor) { anchor_ = anchor; }

  void pressCategoryButton();
  void select(FeedbackCategory category);

 private:
  SendFeedbackControllers& controllers_;
  UsageEventReporter events_;
  std::function<void(FeedbackCategory)> onCategoryChanged_;
  FeedbackCategory category_ = FeedbackCategory::bug;
  QPointer<QWidget> anchor_;
};

}  // namespace zq
