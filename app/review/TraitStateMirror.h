#pragma once

#include <QObject>
#include <QPointer>

#include "app/actionmenu/submenus/SubmenuTraitState.h"

namespace zq {

class TraitStateModel;

// Keeps the state the writing submenus show and change in step with the review window's trait
// state model, both ways: the model's changes redraw the submenus, and a choice made in a submenu
// reaches the model at once, so the action bar's labels follow without waiting for the stores'
// notifications.
class TraitStateMirror : public QObject {
  Q_OBJECT

 public:
  explicit TraitStateMirror(TraitStateModel& model, QObject* parent = nullptr);

  SubmenuTraitState& state() { return state_; }

 private:
  void pullFromModel();
  void pushToModel();

  QPointer<TraitStateModel> model_;
  SubmenuTraitState state_;
  bool syncing_ = false;
};

}  // namespace zq
