/*
 * Keeps hot-key event handlers in one shared list owned by the backend. Each token holds only a
 * weak reference and its id, so a token reset after the backend is gone does nothing.
 */
#include "platform/x11/HotKeyBackend.h"

#include <algorithm>
#include <vector>

namespace zq::platform {

struct HotKeyBackend::HandlerToken::List {
  struct Entry {
    uint64_t id;
    std::shared_ptr<EventHandler> handler;
  };
  std::vector<Entry> entries;
  uint64_t nextId = 1;
};

void HotKeyBackend::HandlerToken::reset() {
  if (std::shared_ptr<List> list = list_.lock()) {
    std::erase_if(list->entries, [this](const List::Entry& entry) { return entry.id == id_; });
  }
  list_.reset();
}

HotKeyBackend::HotKeyBackend() : handlers_(std::make_shared<HandlerToken::List>()) {}

HotKeyBackend::~HotKeyBackend() = default;

HotKeyBackend::HandlerToken HotKeyBackend::installEventHandler(EventHandler handler) {
  // Ids only increase, so a token can never remove a later handler by a reused id.
  const uint64_t id = handlers_->nextId++;
  handlers_->entries.push_back({id, std::make_shared<EventHandler>(std::move(handler))});
  return HandlerToken(handlers_, id);
}

size_t HotKeyBackend::installedHandlerCount() const { return handlers_->entries.size(); }

int32_t HotKeyBackend::dispatch(const Event& event) {
  // A handler may remove itself or another one while it runs: walk a snapshot and skip the ones
  // removed on the way.
  const std::vector<HandlerToken::List::Entry> snapshot = handlers_->entries;
  // Checked each round so dispatch stops if a handler destroyed the backend; the snapshot's shared
  // pointers keep a running handler alive even after it is removed.
  const std::weak_ptr<HandlerToken::List> list = handlers_;
  // Reverse order offers the newest handler first; the first answer other than not-handled ends
  // the walk.
  for (auto entry = snapshot.rbegin(); entry != snapshot.rend(); ++entry) {
    std::shared_ptr<HandlerToken::List> current = list.lock();
    if (!current) break;
    const bool installed = std::any_of(current->entries.begin(), current->entries.end(),
                                       [&](const HandlerToken::List::Entry& e) { return e.id == entry->id; });
    if (!installed) continue;
    const int32_t status = (*entry->handler)(event);
    if (status != kEventNotHandledErr) return status;
  }
  return kEventNotHandledErr;
}

}  // namespace zq::platform
