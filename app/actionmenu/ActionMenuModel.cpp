/*
 * Holds the state and, on each set, signals the new value before storing it.
 */
#include "app/actionmenu/ActionMenuModel.h"

namespace zq {

ActionMenuModel::ActionMenuModel(const ActionMenuState& state, QObject* parent) : QObject(parent), state_(state) {}

void ActionMenuModel::setState(const ActionMenuState& state) {
  emit stateWillChange(state);
  state_ = state;
}

}  // namespace zq
