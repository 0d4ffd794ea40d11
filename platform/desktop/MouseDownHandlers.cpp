/*
 * Keeps mouse-down handlers in a list shared with the tokens handed out, and removes an entry when
 * the last copy of its token is released. Dispatch walks a copy of the list, so a handler that
 * drops a token mid-walk cannot disturb the loop, and the entry's active flag makes the walk skip
 * it. Global handlers all run; local handlers run in the order added until one returns true.
 */
#include "platform/desktop/MouseDownHandlers.h"

#include <algorithm>

namespace zq::platform {

InputMonitor::Token MouseDownHandlers::add(std::shared_ptr<Entry> entry) {
  entries_->push_back(entry);
  // The token's deleter marks the entry inactive and drops it from the list.
  std::weak_ptr<List> weakList = entries_;
  // The token owns a null pointer; only its deleter matters. The list is held weakly, so a token
  // that outlives this object just marks its entry inactive.
  return std::shared_ptr<void>(nullptr, [entry, weakList](void*) {
    entry->active = false;
    if (std::shared_ptr<List> list = weakList.lock()) {
      list->erase(std::remove(list->begin(), list->end(), entry), list->end());
    }
  });
}

InputMonitor::Token MouseDownHandlers::addGlobal(InputMonitor::GlobalHandler handler) {
  auto entry = std::make_shared<Entry>();
  entry->global = std::move(handler);
  return add(entry);
}

InputMonitor::Token MouseDownHandlers::addLocal(InputMonitor::LocalHandler handler) {
  auto entry = std::make_shared<Entry>();
  entry->local = std::move(handler);
  return add(entry);
}

void MouseDownHandlers::dispatchGlobal(const MouseDown& press) {
  // Copying the vector keeps each entry alive and the loop's iterators valid even if a handler's
  // token erases entries from the live list.
  const List snapshot = *entries_;
  for (const std::shared_ptr<Entry>& entry : snapshot) {
    if (entry->active && entry->global) entry->global(press);
  }
}

bool MouseDownHandlers::dispatchLocal(const MouseDown& press) {
  const List snapshot = *entries_;
  for (const std::shared_ptr<Entry>& entry : snapshot) {
    if (entry->active && entry->local && entry->local(press)) return true;
  }
  return false;
}

size_t MouseDownHandlers::globalCount() const {
  // Each entry holds exactly one handler, since addGlobal and addLocal set only their own, so the
  // two counts never overlap.
  return std::count_if(entries_->begin(), entries_->end(), [](const auto& entry) { return bool(entry->global); });
}

size_t MouseDownHandlers::localCount() const {
  return std::count_if(entries_->begin(), entries_->end(), [](const auto& entry) { return bool(entry->local); });
}

}  // namespace zq::platform
