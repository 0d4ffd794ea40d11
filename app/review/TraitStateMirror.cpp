/*
 * Keeps a SubmenuTraitState and a trait state model in step both ways. Any of five model signals
 * pulls the model's values into the state and announces the change. A change in the state pushes
 * the selections back to the model. The syncing_ flag stops each direction from echoing into the
 * other.
 */
#include "app/review/TraitStateMirror.h"

#include "app/actionmenu/TraitStateModel.h"

namespace zq {

TraitStateMirror::TraitStateMirror(TraitStateModel& model, QObject* parent) : QObject(parent), model_(&model) {
  for (auto signal : {&TraitStateModel::selectedTraitIDsChanged, &TraitStateModel::selectedProfessionIDChanged,
                      &TraitStateModel::currentBundleIDChanged, &TraitStateModel::viewUpdateTriggerChanged,
                      &TraitStateModel::professionStateRefreshed}) {
    connect(&model, signal, this, &TraitStateMirror::pullFromModel);
  }
  connect(&state_, &SubmenuTraitState::changed, this, &TraitStateMirror::pushToModel);
  // The first pull fills the state before any signal arrives.
  pullFromModel();
}

void TraitStateMirror::pullFromModel() {
  // model_ is a QPointer, so once the model is destroyed both directions do nothing.
  if (!model_ || syncing_) return;
  syncing_ = true;
  state_.selectedTraitIDs = model_->selectedTraitIDs();
  state_.selectedProfessionID = model_->selectedProfessionID();
  // The app display name only flows from the model; pushToModel never writes it back.
  state_.currentAppDisplayName = model_->currentAppDisplayName();
  state_.notifyChanged();
  syncing_ = false;
}

void TraitStateMirror::pushToModel() {
  if (!model_ || syncing_) return;
  syncing_ = true;
  // The model signals only real changes, and those come back here while syncing_ holds them.
  model_->setSelectedTraitIDs(state_.selectedTraitIDs);
  model_->setSelectedProfessionID(state_.selectedProfessionID);
  syncing_ = false;
}

}  // namespace zq
