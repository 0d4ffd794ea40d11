#pragma once

#include <vector>

#include "app/actionmenu/submenus/WritingSubmenu.h"
#include "app/preferences/DesiredWritingTrait.h"

namespace zq {

// The writing-traits submenu: the visible traits (selected first, in an order fixed when it
// appears), each toggled on and off at once for every application and for the current one.
class TraitsSubmenu : public WritingSubmenu {
  Q_OBJECT

 public:
  static constexpr int kWidth = 220;

  struct Actions {
    std::function<void()> onClose;
    std::function<void()> onRefresh;
    std::function<void()> onSuggestTrait;
  };

  TraitsSubmenu(SubmenuTraitState& state, SubmenuStores stores, UsageEventReporter events, Actions actions, Host host,
                QWidget* parent = nullptr);

  std::vector<DesiredWritingTrait> displayedTraits() const;
  const std::vector<QString>& sessionOrderedTraitIDs() const { return sessionOrder_; }
  void toggleTrait(const QString& traitID, bool on);
  void handleSuggest() override;
  void handleSaveAndRefresh() override;
  void handleClose() override;

 protected:
  QList<MenuRow*> makeRows() override;
  void refreshChecks() override;
  void prepareSessionOrder() override;

 private:
  void send(const QString& event, QMap<QString, QString> properties);
  Actions actions_;
  std::vector<QString> sessionOrder_;
};

}  // namespace zq
