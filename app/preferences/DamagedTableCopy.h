#pragma once

#include <sqlite3.h>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/preferences/TablePages.h"

namespace SQLite {
class Column;
class Database;
class Statement;
}  // namespace SQLite

namespace zq {

// Copies every row of a damaged history table that can still be read into the table of a sound
// database: rows read by walking the table from either end, and rows read by asking for their id
// where a walk could not go. A damaged table can hand a row back twice, in any order, under an id
// that is not its own, or with a column that does not read; none of that moves where the reading
// goes next, and the copy is called complete only when one walk read the whole table in order.
//
// Only rows are copied: a record with neither of the person's texts is what a damaged page makes of
// free space or of another record, and counts as not read. One whose id is not above zero is a row
// whose id is damaged, kept under a new id.
//
// Whatever the damage, the work is bounded by the file's size: no walk reads more rows than the
// file's pages can hold, and no more ids are probed than its pages can account for.
class DamagedTableCopy {
 public:
  struct Result {
    int64_t copied = 0;
    int64_t withDefaults = 0;  // of them, rows whose other columns did not read: kept with defaults
    int64_t renumbered = 0;    // of them, rows found under an id another row holds: kept under a new id
    int64_t fromPages = 0;     // of them, rows read from leaf pages the table's tree does not reach
    // Rows the table's index lists, when it reads: what the file held.
    std::optional<int64_t> listed;
    bool complete = false;  // one walk read every row, in order, and each copied
    bool stopped = false;   // a stop request ended the copy part-way
  };

  // pages: the file's pages read past SQLite (none when they could not be read): the ids they name
  // are asked for where the walks could not go, and the rows on leaf pages the table's tree no
  // longer reaches are read from them. stopRequested is asked between rows.
  DamagedTableCopy(SQLite::Database& from, SQLite::Database& to, int64_t fileBytes, const TablePages* pages,
                   std::function<bool()> stopRequested);
  ~DamagedTableCopy();
  DamagedTableCopy(const DamagedTableCopy&) = delete;
  DamagedTableCopy& operator=(const DamagedTableCopy&) = delete;

  // Runs once; SQLite::Exception from writing the copy passes through.
  Result run();

 private:
  using Value = TablePages::Value;
  using Row = std::vector<Value>;
  enum class Read { Row, None, Damaged };
  struct Walk {
    bool reachedEnd = false;
    std::vector<int64_t> inOrder;  // the ids read before the first one out of order
  };

  static Value readValue(const SQLite::Column& column);
  Row readRow(SQLite::Statement& statement) const;
  // A record with at least one of the person's texts.
  bool isRow(const Row& row) const;
  Walk walk(SQLite::Statement& statement, bool ascending);
  Read readById(int64_t id, Row* row);
  bool readTextsById(int64_t id, Row* row);
  // The highest id of a walk's in-order start that reads by id as the walk read it.
  std::optional<int64_t> lastConfirmed(const std::vector<int64_t>& ids);
  void probeBetween(int64_t after, std::optional<int64_t> before, std::optional<int64_t> highest);
  // Answers whether the whole row read.
  bool probe(int64_t id);
  void walkOnFrom(int64_t id, std::optional<int64_t> before);
  bool keep(Row row);
  // Keeps a row to be copied under a new id once every row that has its own is in.
  bool renumberLater(Row row);
  bool insert(const Row& row, bool withId);
  std::optional<Row> copiedRow(int64_t id);
  void listIndexedIds();
  // Rows on leaf pages that no walk or probe reached, read from the pages themselves.
  void copyFromPages();
  void noteIfStray(const Row& row);
  void settlePossibleStrays();
  void normalize(Row& row) const;
  bool stopRequested();

  SQLite::Database& from_;
  SQLite::Database& to_;
  std::function<bool()> stopRequested_;
  QStringList columns_;
  int idColumn_ = -1;
  std::vector<int> textColumns_;         // the person's texts: a row is kept when one of them reads
  std::vector<int> notNullTextColumns_;  // text columns that may not be NULL
  int likedColumn_ = -1;
  int appliedAtColumn_ = -1;
  int64_t rowCapacity_ = 0;  // the most rows the file's pages can hold
  int64_t readsLeft_ = 0;
  int64_t probesLeft_ = 0;
  std::set<int64_t> copiedIds_;
  std::set<int64_t> indexedIds_;
  const TablePages* pages_;
  std::set<int64_t> pageIds_;                        // read once the walks have stopped short
  std::unordered_map<int64_t, Value> indexedTimes_;  // the time the index lists for each id
  std::vector<int64_t> possibleStrays_;
  std::vector<Row> renumber_;  // rows whose id another row holds, copied last under new ids
  bool sawDisorder_ = false;   // a row came twice, out of order or under a taken id
  bool lostRows_ = false;      // a row could not be read or written
  Result result_;
  struct Statements;
  std::unique_ptr<Statements> statements_;
};

}  // namespace zq
