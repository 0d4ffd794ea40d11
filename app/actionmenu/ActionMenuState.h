#pragma once

namespace zq {

// What the action layer may do right now. Made fresh for every hot-key press (whose gate reads
// only `canNext`) and once at start-up for the delegate's model.
struct ActionMenuState {
  bool canNext = false;
  bool canLike = false;
  bool canUndo = false;
  bool isLiked = false;
  bool isTraitsSectionExpanded = false;
  bool isShareSectionExpanded = false;
  bool isSeeMoreExpanded = false;

  bool operator==(const ActionMenuState&) const = default;
};

}  // namespace zq
