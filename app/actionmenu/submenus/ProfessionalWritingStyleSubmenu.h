#pragma once

#include <vector>

#include "app/actionmenu/submenus/WritingSubmenu.h"
#include "app/preferences/DesiredWritingProfession.h"

namespace zq {

// The writing-style submenu: the professions, the one selected when it opened first; choosing a
// row stores it at once for every application and for the current one, and the menu stays open.
class ProfessionalWritingStyleSubmenu : public WritingSubmenu {
  Q_OBJECT

 public:
  static constexpr int kWidth = 250;

  struct Actions {
    std::function<void()> onClose;
    std::function<void()> onSave;
    std::function<void()> onRefresh;
    std::function<void()> onAddStyle;
  };

  ProfessionalWritingStyleSubmenu(SubmenuTraitState& state, SubmenuStores stores, UsageEventReporter events,
                                  Actions actions, Host host, std::vector<QString> sessionOrderedProfessionIDs,
                                  QWidget* parent = nullptr);

  std::vector<DesiredWritingProfession> displayedProfessions() const;
  const std::vector<QString>& sessionOrderedProfessionIDs() const { return sessionOrder_; }
  void selectProfession(const QString& professionID);
  void handleSuggest() override;
  void handleSaveAndRefresh() override;
  void handleClose() override;

 protected:
  QList<MenuRow*> makeRows() override;
  void refreshChecks() override;
  bool rowsOutdated() const override;
  void prepareSessionOrder() override;

 private:
  void send(const QString& event, QMap<QString, QString> properties);
  Actions actions_;
  std::vector<QString> sessionOrder_;
};

}  // namespace zq
