#pragma once

#include <QScrollArea>

#include "app/actionmenu/submenus/SubmenuFade.h"

namespace zq {

// The scrolling list of a submenu: at most maxHeight high, showing its scroll bar, and fading
// the rows out over up to 12 points at an edge while more rows lie beyond it.
class SubmenuScrollableOptions : public QScrollArea {
  Q_OBJECT

 public:
  SubmenuScrollableOptions(double maxHeight, QWidget* list, QWidget* parent = nullptr);

  // The fade now shown, from the list's position in the viewport.
  SubmenuFade currentFade() const;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void updateFade();
  double maxHeight_;
};

}  // namespace zq
