#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace SQLite {
class Database;
}  // namespace SQLite

namespace zq {

// Checks the history database when it is opened and mends what it finds, losing no row that can
// still be read. The person's file and its write-ahead log are never changed and never removed
// before a byte-for-byte copy of them is kept beside them as "<file>.damaged-<UTC stamp>", for the
// person or a recovery tool to look at. Then every readable row is copied, from a scratch copy
// whose header is mended, into a fresh file that takes the database's place (its indexes are made
// anew when it is opened), so that the history takes new rewrites again also when nothing of the
// old one reads.
//
// Damage is what lies in the file itself: a header that breaks the format's rules (SQLite then
// refuses the file, calls its format unsupported or opens it read-only), pages the check finds
// malformed, a check that fails on the file's content. What lies outside it (another process
// holding the file, permissions, a full disk) leaves the file where it is.
//
// Whatever order or values a damaged table hands its rows back in, the repair ends: the rows it
// reads and the ids it probes are bounded by the file's size. A stop request (the program
// quitting) ends it at the next row, the damaged file left in place as it was.
class RewriteDatabaseRepair {
 public:
  enum class Verdict {
    Sound,         // passed the check
    NeedsRebuild,  // close the database and call rebuild()
    Unchecked,     // the check could not run for a cause outside the file (busy): leave it be
    Stopped,       // the program is quitting: close the database without using it
  };

  // stopRequested is asked between rows; when it answers true the repair gives up.
  RewriteDatabaseRepair(QString dbPath, QDateTime now, std::function<bool()> stopRequested = {});

  // Reads the file's header and runs SQLite's quick check on the open database, reading only. The
  // connection is kept from writing its log into the file when it closes unless the file is sound.
  Verdict check(SQLite::Database& db);
  // Whether an SQLite result code of a statement on the file says the cause is in the file's
  // content, not around it (busy, locked, permissions, a full or failing disk).
  static bool causeInFile(int code);
  // Keeps the connection from writing its log into the file when it closes.
  static void keepLogOutOfFile(SQLite::Database& db);
  // With the database closed: keeps a copy aside, then copies its readable rows into a fresh file,
  // which takes its place. Answers false (the file left where and as it was) when no copy could be
  // kept or no fresh file made, or the program is quitting.
  bool rebuild();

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
