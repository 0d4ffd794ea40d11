#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace SQLite {
class Database;
}  // namespace SQLite

namespace zq {

// Checks the history database when it is opened and mends what it finds, losing no row that can
// still be read. The person's file is never changed and never removed before a byte-for-byte copy
// of it is kept beside it as "<file>.damaged-<UTC stamp>" (with its write-ahead log), for the
// person or a recovery tool to look at. Then every readable row is copied into a fresh file that
// takes the database's place (its indexes are made anew when it is opened). A file that is not a
// database at all is moved aside whole so that a fresh one can start.
//
// Whatever order or values a damaged table hands its rows back in, the repair ends: the rows it
// reads and the ids it probes are bounded by the file's size. A stop request (the program
// quitting) ends it at the next row, the damaged file left in place as it was.
class RewriteDatabaseRepair {
 public:
  enum class Verdict {
    Sound,         // passed the check
    NeedsRebuild,  // close the database and call rebuild()
    Unreadable,    // not a database at all: close it and call setAside()
    Unchecked,     // the check could not run (busy): leave it be
  };

  // stopRequested is asked between rows; when it answers true the repair gives up.
  RewriteDatabaseRepair(QString dbPath, QDateTime now, std::function<bool()> stopRequested = {});

  // Runs SQLite's quick check on the open database, reading only. A connection that found damage
  // is kept from writing its log into the file when it closes.
  Verdict check(SQLite::Database& db);
  // With the database closed: keeps a copy aside, then copies its readable rows into a fresh file,
  // which takes its place. Answers false (the file left where and as it was) when no copy could be
  // kept or no fresh file made.
  bool rebuild();
  // With the database closed: moves the file (and the files SQLite keeps beside it) aside, so a
  // fresh one starts in its place. Answers false when it could not be moved.
  bool setAside(const QString& reason);

  // Suffix of a damaged database kept aside, followed by a UTC stamp.
  static constexpr const char* kDamagedSuffix = ".damaged-";

 private:
  QString freeAsideName() const;
  bool stopRequested() const { return stopRequested_ && stopRequested_(); }

  QString dbPath_;
  QDateTime now_;
  std::function<bool()> stopRequested_;
};

}  // namespace zq
