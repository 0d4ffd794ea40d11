#pragma once

#include <array>

namespace zq {

// The column widths of the strategy table, shared by the header row and every table row so the
// columns line up. Each cell is padded by kCellHorizontalPadding on both sides.
struct StrategyTableLayout {
  static constexpr int kCellHorizontalPadding = 16;
  static constexpr int kHeaderVerticalPadding = 8;
  static constexpr int kRowVerticalPadding = 12;
  // Content widths of the fixed columns: key, discovered, last used, read, write, actions.
  static constexpr int kBundleIdWidth = 200;
  static constexpr int kDateWidth = 100;
  static constexpr int kStrategyWidth = 140;
  static constexpr int kActionsWidth = 120;
  static constexpr int kPickerWidth = 120;
  // The width a fixed cell takes with its padding.
  static constexpr int cellWidth(int contentWidth) { return contentWidth + 2 * kCellHorizontalPadding; }
};

}  // namespace zq
