/*
 * Runs the query and returns its first row's first column as an integer; an SQLite exception, no
 * row, or NULL returns nothing.
 */
#include "app/preferences/SqliteScalar.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

namespace zq {

std::optional<int64_t> singleInteger(SQLite::Database& db, const char* query) {
  try {
    SQLite::Statement statement(db, query);
    if (statement.tryExecuteStep() != SQLITE_ROW || statement.getColumn(0).isNull()) return std::nullopt;
    return statement.getColumn(0).getInt64();
  } catch (const SQLite::Exception&) {
    return std::nullopt;
  }
}

}  // namespace zq
