#pragma once

#include <cstdint>
#include <optional>

namespace SQLite {
class Database;
}

namespace zq {

// The one integer a query answers: its first row's first column; nothing when the query fails
// (a damaged file), gives no row, or gives NULL.
std::optional<int64_t> singleInteger(SQLite::Database& db, const char* query);

}  // namespace zq
