#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/actionmenu/submenus/SubmenuStores.h"
#include "app/actionmenu/submenus/SubmenuTraitState.h"
#include "app/backend/UsageEventReporter.h"

class QLabel;
class QVBoxLayout;

namespace zq {

class MenuRow;
class ResetButton;
class StyledButton;
class SubmenuScrollableOptions;

// What the traits and writing-style submenus share: a measured header (title and close button),
// the option rows (scrolling when the estimated 28 points a row would not fit the height the
// screen leaves), and a measured footer (a suggest row and "Save & Refresh").
class WritingSubmenu : public QWidget {
  Q_OBJECT

 public:
  struct Host {
    std::optional<double> availableMenuHeight;  // none: never scrolls
    std::optional<double> tooltipMaxWidth;
    std::function<void()> onContentSizeChange;
  };

  // The on-appear step (also run once when first shown).
  void appear();
  std::optional<double> optionsMaxHeight() const;
  bool isScrolling() const { return scroll_ != nullptr; }
  const QList<MenuRow*>& rows() const { return rows_; }
  MenuRow* suggestRow() const { return suggestRow_; }
  StyledButton* saveButton() const { return saveButton_; }
  ResetButton* closeButton() const { return closeButton_; }
  QString headerText() const;
  double topChromeHeight() const { return topChromeHeight_; }
  double bottomChromeHeight() const { return bottomChromeHeight_; }
  // A new measurement of the header (top) or footer height.
  void chromeMeasured(bool top, double height);
  // Rebuilds the rows (the order and the catalogue are read again).
  void rebuildOptions();

 protected:
  WritingSubmenu(QString headerPrefix, int headerTrailingPadding, QString suggestNoun, QString suggestHint,
                 SubmenuTraitState& state, SubmenuStores stores, UsageEventReporter events, Host host, QWidget* parent);
  // Called once from the subclass's constructor, when its own fields are ready.
  void build();

  virtual QList<MenuRow*> makeRows() = 0;
  virtual void refreshChecks() = 0;
  // Whether the listed rows are no longer the ones makeRows() would list (the catalogue changed).
  virtual bool rowsOutdated() const { return false; }
  virtual void prepareSessionOrder() = 0;
  virtual void handleSuggest() = 0;
  virtual void handleSaveAndRefresh() = 0;
  virtual void handleClose() = 0;

  void contentSizeChanged();
  // On appear: reads the stored profession and makes it the selection of the shared state, so the
  // host's own selection (and the labels it shows) follow.
  void reloadSelectedProfession();
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  SubmenuTraitState& state_;
  SubmenuStores stores_;
  UsageEventReporter events_;
  Host host_;

 private:
  QString headerPrefix_;
  int headerTrailingPadding_;
  QString suggestNoun_;
  QString suggestHint_;
  QVBoxLayout* stack_ = nullptr;
  QWidget* header_ = nullptr;
  QLabel* headerLabel_ = nullptr;
  QWidget* footer_ = nullptr;
  QWidget* options_ = nullptr;
  SubmenuScrollableOptions* scroll_ = nullptr;
  ResetButton* closeButton_ = nullptr;
  MenuRow* suggestRow_ = nullptr;
  StyledButton* saveButton_ = nullptr;
  QList<MenuRow*> rows_;
  double topChromeHeight_ = 0;
  double bottomChromeHeight_ = 0;
  int lastCount_ = -1;
  bool appeared_ = false;
};

}  // namespace zq
