/*
 * Builds the category submenu as a vertical stack of MenuRow widgets, one for each category in
 * allFeedbackCategories order. Only the row for the selected category gets a check mark.
 * Activating a row passes that row's category to onSelect. makeContent wraps the menu in
 * SubmenuChrome at kWidth for the submenu panel.
 */
#include "app/actionmenu/submenus/FeedbackCategoryMenu.h"

#include <QVBoxLayout>

#include "app/actionmenu/submenus/MenuRow.h"
#include "app/actionmenu/submenus/SubmenuChrome.h"

namespace zq {

namespace {
constexpr int kRowFontPixelSize = 13;
constexpr int kCheckmarkPixelSize = 11;
}  // namespace

FeedbackCategoryMenu::FeedbackCategoryMenu(FeedbackCategory selected, std::function<void(FeedbackCategory)> onSelect,
                                           QWidget* parent)
    : QWidget(parent) {
  auto* stack = new QVBoxLayout(this);
  // The padding goes only above and below; zero spacing keeps the rows touching.
  stack->setContentsMargins(0, kVerticalPadding, 0, kVerticalPadding);
  stack->setSpacing(0);
  for (FeedbackCategory category : allFeedbackCategories()) {
    auto* row = new MenuRow(feedbackCategoryRawValue(category), this);
    row->setFontPixelSize(kRowFontPixelSize);
    if (category == selected) row->setTrailingSymbol(QStringLiteral("checkmark"), kCheckmarkPixelSize, true);
    // Captures the callback and category by value, so each row reports its own category, and an
    // empty callback does nothing.
    row->onActivate = [onSelect, category] {
      if (onSelect) onSelect(category);
    };
    stack->addWidget(row);
    rows_ << row;
  }
}

QWidget* FeedbackCategoryMenu::makeContent(FeedbackCategory selected, std::function<void(FeedbackCategory)> onSelect) {
  return new SubmenuChrome(new FeedbackCategoryMenu(selected, std::move(onSelect)), kWidth);
}

}  // namespace zq
