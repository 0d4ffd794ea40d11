#pragma once

namespace zq {

// The columns the strategy table sorts by, and the direction. Never stored: every new table
// starts at lastUsed, descending.
enum class SortColumn { application, bundleId, discovered, lastUsed };
enum class SortOrder { ascending, descending };

}  // namespace zq
