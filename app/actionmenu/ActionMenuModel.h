#pragma once

#include <QObject>

#include "app/actionmenu/ActionMenuState.h"

namespace zq {

// The observable holder of the action state that the application delegate keeps. Main thread
// only.
class ActionMenuModel : public QObject {
  Q_OBJECT

 public:
  explicit ActionMenuModel(const ActionMenuState& state, QObject* parent = nullptr);

  const ActionMenuState& state() const { return state_; }
  // Announces the new value to observers first, then stores it (observers that read `state()`
  // during the announcement still see the old value).
  void setState(const ActionMenuState& state);

 signals:
  void stateWillChange(const zq::ActionMenuState& newState);

 private:
  ActionMenuState state_;
};

}  // namespace zq
