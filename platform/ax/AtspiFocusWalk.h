#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

typedef struct _AtspiAccessible AtspiAccessible;

namespace zq::ax {

// One search of the desktop's applications for the element that holds the keyboard focus, for
// when the element found last no longer has it. Every request blocks the main thread, so the
// search is bounded by nodes (a request that fails counts too), depth and time.
//
// Subtrees that report SHOWING are searched first; the others are searched afterwards with
// what is left of the bounds, since GTK 4 marks only its windows as showing.
class AtspiFocusWalk {
 public:
  struct Limits {
    int maxNodes = 0;
    int maxDepth = 0;
    std::chrono::milliseconds maxTime{0};
  };

  AtspiFocusWalk(Limits limits, std::function<std::chrono::milliseconds()> now);
  ~AtspiFocusWalk();
  AtspiFocusWalk(const AtspiFocusWalk&) = delete;
  AtspiFocusWalk& operator=(const AtspiFocusWalk&) = delete;

  // The focused element of the applications on the desktop, leaving out process ownPid and, with
  // activePid, every process but that one. A new reference, or null.
  AtspiAccessible* run(std::optional<int64_t> activePid, int64_t ownPid);

  // Nodes visited and requests failed, for diagnostics and tests.
  int spentNodes() const { return spentNodes_; }
  // Whether a bound ended the search before it had looked everywhere.
  bool ranOut() const { return ranOut_; }

 private:
  bool spend();
  AtspiAccessible* visit(AtspiAccessible* node, int depth, bool deferHidden);
  void clearDeferred();

  Limits limits_;
  std::function<std::chrono::milliseconds()> now_;
  std::chrono::milliseconds deadline_{0};
  int spentNodes_ = 0;
  bool ranOut_ = false;
  std::vector<std::pair<AtspiAccessible*, int>> deferred_;  // owned references with their depth
};

}  // namespace zq::ax
