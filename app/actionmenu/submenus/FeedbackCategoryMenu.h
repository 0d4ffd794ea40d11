#pragma once

#include <QList>
#include <QWidget>
#include <functional>

#include "app/actionmenu/FeedbackCategory.h"

namespace zq {

class MenuRow;

// The feedback form's category menu: one row per category in menu order, the check mark on the
// category the form had when the menu was built.
class FeedbackCategoryMenu : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 140;
  static constexpr int kVerticalPadding = 5;

  FeedbackCategoryMenu(FeedbackCategory selected, std::function<void(FeedbackCategory)> onSelect,
                       QWidget* parent = nullptr);
  const QList<MenuRow*>& rows() const { return rows_; }

  // The menu in its panel chrome, as the submenu panel shows it.
  static QWidget* makeContent(FeedbackCategory selected, std::function<void(FeedbackCategory)> onSelect);

 private:
  QList<MenuRow*> rows_;
};

}  // namespace zq
