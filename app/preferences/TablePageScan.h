#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <set>

namespace zq {

// The row ids a database file's table pages name, read from its bytes and its write-ahead log's
// without SQLite: the ids of the cells of every table leaf page and the keys of every interior
// table page. SQLite reaches a row only down its table's tree, so a damaged page on the way hides
// where the rows after it are; these ids say which to ask for. Pages of other tables and damaged
// pages add ids that are simply not found; nothing here is taken as a row.
class TablePageScan {
 public:
  // At most as many ids as the pages can hold cells.
  static std::set<int64_t> ids(const QString& path, int pageSize);

 private:
  static void scanPage(const QByteArray& bytes, int64_t start, int pageSize, bool first, std::set<int64_t>& ids);
};

}  // namespace zq
