#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace SQLite {
class Database;
}  // namespace SQLite

namespace zq {

// Checks the history database when it is opened and mends what it finds, losing no row that can
// still be read: damaged indexes are rebuilt; when that is not enough, every readable row is
// copied into a fresh file that takes the database's place. If the table itself was damaged, the
// damaged file is kept beside it as "<file>.damaged-<UTC stamp>" for the person (or a recovery
// tool) to look at.
//
// Whatever order or values a damaged table hands its rows back in, the repair ends: its cursor
// only moves forward and the rows it reads and the ids it probes are bounded by the file's size.
// A stop request (the program quitting) ends it at the next row, the damaged file left in place.
class RewriteDatabaseRepair {
 public:
  enum class Verdict {
    Sound,         // passed the check, or its indexes were rebuilt in place
    NeedsRebuild,  // close the database and call rebuild()
    Unchecked,     // the check could not run (busy, not a database at all): leave it be
  };

  // stopRequested is asked between rows; when it answers true the repair gives up.
  RewriteDatabaseRepair(QString dbPath, QDateTime now, std::function<bool()> stopRequested = {});

  // Runs SQLite's quick check on the open database and, when it fails, tries REINDEX.
  Verdict check(SQLite::Database& db);
  // With the database closed: copies the readable rows into a fresh file and puts that in place.
  // Answers false (the damaged file left where it was) when no fresh file could be made.
  bool rebuild();

  // Suffix of a damaged database kept aside, followed by a UTC stamp.
  static constexpr const char* kDamagedSuffix = ".damaged-";

 private:
  struct Copy {
    qint64 copied = 0;
    bool complete = true;  // every row was read and written without an error
    bool stopped = false;  // a stop request ended the copy part-way
  };
  Copy copyReadableRows(SQLite::Database& from, SQLite::Database& to);
  QString freeAsideName() const;
  bool stopRequested() const { return stopRequested_ && stopRequested_(); }

  QString dbPath_;
  QDateTime now_;
  std::function<bool()> stopRequested_;
};

}  // namespace zq
