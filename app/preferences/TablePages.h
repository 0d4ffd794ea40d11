#pragma once

#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zq {

// A database file's table pages read straight from its bytes, without SQLite: the file's pages with
// the newest committed version of each from its write-ahead log in their place. SQLite reaches a
// row only down its table's tree, so a damaged page on the way hides the rows behind it; the pages
// themselves still tell which ids there are and, on leaf pages that read, what the rows hold.
class TablePages {
 public:
  // One column of a record, by SQLite's storage classes.
  struct Value {
    int type = SQLITE_NULL;  // SQLite's storage class; NULL also when a column did not read
    int64_t integer = 0;
    double real = 0;
    std::string bytes;
    bool operator==(const Value&) const = default;
  };
  struct Record {
    int64_t id = 0;
    std::vector<Value> columns;
  };

  // `reservedBytes`: the bytes at the end of each page that hold no cells (from the header).
  TablePages(const QString& path, int pageSize, int reservedBytes);

  // The ids of the cells of every table leaf page and the keys of every interior table page; at most
  // as many as the pages can hold cells. Damaged pages add ids that are simply not found.
  std::set<int64_t> ids() const;
  // The records of every table leaf page that is not on the free list whose record reads whole, its
  // overflow pages followed, with no more than `maxColumns` columns; those whose id `skip` answers
  // true for are left unread.
  std::vector<Record> records(size_t maxColumns, const std::function<bool(int64_t id)>& skip) const;

 private:
  const QByteArray* page(uint32_t number) const;
  std::set<uint32_t> freePages() const;
  bool payload(const QByteArray& page, int64_t cell, const std::function<bool(int64_t id)>& skip, int64_t* id,
               std::string* bytes) const;
  static bool decode(const std::string& payload, size_t maxColumns, std::vector<Value>* columns);

  int pageSize_;
  int usable_;
  std::map<uint32_t, QByteArray> pages_;  // by page number, from 1
};

}  // namespace zq
