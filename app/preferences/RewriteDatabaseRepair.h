#pragma once

#include <QDateTime>
#include <QString>

namespace SQLite {
class Database;
}  // namespace SQLite

namespace zq {

// Checks the history database when it is opened and mends what it finds, losing no row that can
// still be read: damaged indexes are rebuilt; when that is not enough, every readable row is
// copied into a fresh file that takes the database's place. If the table itself was damaged, the
// damaged file is kept beside it as "<file>.damaged-<UTC stamp>" for the person (or a recovery
// tool) to look at.
class RewriteDatabaseRepair {
 public:
  enum class Verdict {
    Sound,         // passed the check, or its indexes were rebuilt in place
    NeedsRebuild,  // close the database and call rebuild()
    Unchecked,     // the check could not run (busy, not a database at all): leave it be
  };

  RewriteDatabaseRepair(QString dbPath, QDateTime now);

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
  };
  Copy copyReadableRows(SQLite::Database& from, SQLite::Database& to);
  QString freeAsideName() const;

  QString dbPath_;
  QDateTime now_;
};

}  // namespace zq
