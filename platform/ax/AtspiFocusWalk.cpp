// GLib and AT-SPI come before any Qt header: GLib uses the words Qt defines as macros.
#include <atspi/atspi.h>

#include "platform/ax/AtspiFocusWalk.h"

#include "platform/ax/GErrorResult.h"

namespace zq::ax {

AtspiFocusWalk::AtspiFocusWalk(Limits limits, std::function<std::chrono::milliseconds()> now)
    : limits_(limits), now_(std::move(now)) {}

AtspiFocusWalk::~AtspiFocusWalk() { clearDeferred(); }

void AtspiFocusWalk::clearDeferred() {
  for (auto& [node, depth] : deferred_) g_object_unref(node);
  deferred_.clear();
}

// Each successful call charges one node; once the node count or the deadline trips, ranOut_ stays
// set and later calls fail without reading the clock. With maxNodes 3, three calls succeed and the
// fourth sets ranOut_.
bool AtspiFocusWalk::spend() {
  if (ranOut_) return false;
  if (spentNodes_ >= limits_.maxNodes || now_() >= deadline_) {
    ranOut_ = true;
    return false;
  }
  ++spentNodes_;
  return true;
}

AtspiAccessible* AtspiFocusWalk::visit(AtspiAccessible* node, int depth, bool deferHidden) {
  // At depth 0 the node is the application itself: its states are not read, and only its children
  // are searched.
  if (depth > limits_.maxDepth || !spend()) return nullptr;
  if (depth > 0) {
    AtspiStateSet* set = atspi_accessible_get_state_set(node);
    if (!set) return nullptr;
    const bool focused = atspi_state_set_contains(set, ATSPI_STATE_FOCUSED);
    const bool showing = atspi_state_set_contains(set, ATSPI_STATE_SHOWING);
    const bool active = atspi_state_set_contains(set, ATSPI_STATE_ACTIVE);
    g_object_unref(set);
    // This is a new reference, because the caller drops its own reference to the child once visit
    // returns.
    if (focused) return static_cast<AtspiAccessible*>(g_object_ref(node));
    // Only the active top-level window of an application holds the focus.
    if (depth == 1 && !active) return nullptr;
    // A hidden subtree is kept with its own reference and depth, and is not searched now.
    if (!showing && deferHidden) {
      deferred_.emplace_back(static_cast<AtspiAccessible*>(g_object_ref(node)), depth);
      return nullptr;
    }
  }
  GError* error = nullptr;
  const gint count = atspi_accessible_get_child_count(node, &error);
  if (failed(error)) {
    // A failed count request still costs a node, so an application that only answers with errors
    // cannot stretch the search past its bounds.
    spend();
    return nullptr;
  }
  for (gint i = 0; i < count && !ranOut_; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, &error);
    if (failed(error) || !child) {
      if (child) g_object_unref(child);
      spend();
      continue;
    }
    AtspiAccessible* found = visit(child, depth + 1, deferHidden);
    g_object_unref(child);
    // The returned node carries its own reference up the chain, separate from the child reference
    // just dropped.
    if (found) return found;
  }
  return nullptr;
}

AtspiAccessible* AtspiFocusWalk::run(std::optional<int64_t> activePid, int64_t ownPid) {
  // Everything is reset here, so one walk object can run again with a fresh node count and
  // deadline.
  clearDeferred();
  spentNodes_ = 0;
  ranOut_ = false;
  deadline_ = now_() + limits_.maxTime;

  AtspiAccessible* desktop = atspi_get_desktop(0);
  if (!desktop) return nullptr;
  GError* error = nullptr;
  const gint count = atspi_accessible_get_child_count(desktop, &error);
  AtspiAccessible* found = nullptr;
  for (gint i = 0; !failed(error) && i < count && !found && !ranOut_; ++i) {
    AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, &error);
    if (!app) continue;
    const guint pid = atspi_accessible_get_process_id(app, &error);
    if (failed(error)) {
      spend();
    } else if (int64_t(pid) != ownPid && (!activePid || int64_t(pid) == *activePid)) {
      found = visit(app, 0, true);
    }
    g_object_unref(app);
  }
  failed(error);
  g_object_unref(desktop);

  // What the showing pass passed over, in the order it was met, with what is left of the bounds.
  for (size_t i = 0; !found && i < deferred_.size() && !ranOut_; ++i) {
    // The deferred node is visited again at its recorded depth, so its states are read afresh and
    // it is charged against the same bounds.
    found = visit(deferred_[i].first, deferred_[i].second, false);
  }
  clearDeferred();
  return found;
}

}  // namespace zq::ax
