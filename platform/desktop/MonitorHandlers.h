#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace zq::platform {

// The installed handlers of one kind of input (mouse-down or key-down) of an InputMonitor. Global
// handlers only observe; a local handler may swallow what it is given. A handler removed while
// events are being dispatched (a monitor that closes its own panel) is not called again.
template <class Press>
class MonitorHandlers {
 public:
  using Token = std::shared_ptr<void>;
  using GlobalHandler = std::function<void(const Press&)>;
  // Answers true to swallow the press; later handlers do not see it then.
  using LocalHandler = std::function<bool(const Press&)>;

  Token addGlobal(GlobalHandler handler) {
    auto entry = std::make_shared<Entry>();
    entry->global = std::move(handler);
    return add(entry);
  }
  Token addLocal(LocalHandler handler) {
    auto entry = std::make_shared<Entry>();
    entry->local = std::move(handler);
    return add(entry);
  }

  void dispatchGlobal(const Press& press) {
    const List snapshot = *entries_;
    for (const std::shared_ptr<Entry>& entry : snapshot) {
      if (entry->active && entry->global) entry->global(press);
    }
  }
  bool dispatchLocal(const Press& press) {
    const List snapshot = *entries_;
    for (const std::shared_ptr<Entry>& entry : snapshot) {
      if (entry->active && entry->local && entry->local(press)) return true;
    }
    return false;
  }

  size_t globalCount() const {
    return std::count_if(entries_->begin(), entries_->end(), [](const auto& entry) { return bool(entry->global); });
  }
  size_t localCount() const {
    return std::count_if(entries_->begin(), entries_->end(), [](const auto& entry) { return bool(entry->local); });
  }

 private:
  struct Entry {
    GlobalHandler global;
    LocalHandler local;
    bool active = true;
  };
  using List = std::vector<std::shared_ptr<Entry>>;

  Token add(std::shared_ptr<Entry> entry) {
    entries_->push_back(entry);
    // The token's deleter marks the entry inactive and drops it from the list.
    std::weak_ptr<List> weakList = entries_;
    return std::shared_ptr<void>(nullptr, [entry, weakList](void*) {
      entry->active = false;
      if (std::shared_ptr<List> list = weakList.lock()) {
        list->erase(std::remove(list->begin(), list->end(), entry), list->end());
      }
    });
  }

  // Shared with the tokens, which may outlive this object.
  std::shared_ptr<List> entries_ = std::make_shared<List>();
};

}  // namespace zq::platform
