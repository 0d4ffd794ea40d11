#include "app/preferences/RewriteDatabaseRepair.h"
#include "app/preferences/SqliteScalar.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>
#include <stdio.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <optional>

#include "app/preferences/DamagedTableCopy.h"
#include "app/preferences/RewriteSchema.h"
#include "app/preferences/SqliteFileHeader.h"
#include "app/preferences/TablePages.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/PrivateFiles.h"

namespace zq {
namespace {

constexpr auto kLogPrefix = "[ZQ-Mac][LocalRewriteStore] ";
constexpr auto kRebuildSuffix = ".rebuilding";
// The copy of the damaged file, header mended, that the rows are read from.
constexpr auto kScratchSuffix = ".reading";
// SQLite virtual-machine steps between two questions whether the program is quitting.
constexpr int kStepsBetweenStopChecks = 1000;
// The highest id counter taken over from a damaged file: above it too few ids would be left.
constexpr int64_t kHighestSequenceKept = int64_t(1) << 62;
// Characters of the check's first finding that go into the log.
constexpr int kMaxProblemLength = 200;
// Attempts at finding a free name for a damaged file kept aside.
constexpr int kMaxAsideNameAttempts = 1000;
constexpr auto kWal = "-wal";
constexpr auto kShm = "-shm";
constexpr auto kJournal = "-journal";

void log(const QString& message) { logLine(QString::fromLatin1(kLogPrefix) + message); }

enum class Finding { Sound, Damaged, Unchecked, Stopped };

// What a check that could not finish says of the file. Reading nothing but the file, the check
// fails on its content also where SQLite gives a general error (a format or schema it cannot read)
// or runs out of memory (a record that claims more bytes than any history holds).
Finding findingFor(int code) {
  switch (code & 0xff) {
    case SQLITE_INTERRUPT:
      return Finding::Stopped;
    case SQLITE_ERROR:
    case SQLITE_NOMEM:
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
    case SQLITE_MISMATCH:
      return Finding::Damaged;
    default:
      return RewriteDatabaseRepair::causeInFile(code) ? Finding::Damaged : Finding::Unchecked;
  }
}

// The file's header as it is on disk, read past SQLite.
SqliteFileHeader headerOf(const QString& path) {
  QFile file(path);
  const QByteArray bytes =
      file.open(QIODevice::ReadOnly) ? file.read(SqliteFileHeader::kFirstPageMaxBytes) : QByteArray();
  return SqliteFileHeader(bytes, QFileInfo(path).size(), QFileInfo(path + kWal).size() > 0);
}

// SQLite's quick check: the first problem when damaged, or why it could not run.
Finding quickCheck(SQLite::Database& db, QString* problem) {
  try {
    SQLite::Statement check(db, "PRAGMA quick_check");
    QStringList rows;
    int rc = SQLITE_ROW;
    while ((rc = check.tryExecuteStep()) == SQLITE_ROW) rows << QString::fromUtf8(check.getColumn(0).getText());
    if (rc != SQLITE_DONE) {
      *problem = QString::fromUtf8(db.getErrorMsg());
      return findingFor(rc);
    }
    if (rows == QStringList{QStringLiteral("ok")}) return Finding::Sound;
    // The first finding names the structure and page, never row content.
    *problem = rows.value(0).simplified().left(kMaxProblemLength);
    return Finding::Damaged;
  } catch (const SQLite::Exception& error) {
    *problem = QString::fromUtf8(error.what());
    return findingFor(error.getErrorCode());
  }
}

// A connection to a file that may be damaged must not write its log into the file when it closes:
// the file and its log stay as the person had them until a copy of them is kept aside.
void setLogKeptOut(SQLite::Database& db, bool keepOut) {
  sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, keepOut ? 1 : 0, nullptr);
}

// Interrupts every statement of a connection (with SQLITE_INTERRUPT) once a stop is requested, for
// as long as it lives: a single step through a large damaged file must not hold the program up.
class InterruptOnStop {
 public:
  InterruptOnStop(SQLite::Database& db, const std::function<bool()>& stopRequested)
      : handle_(db.getHandle()), stopRequested_(stopRequested) {
    if (stopRequested_) sqlite3_progress_handler(handle_, kStepsBetweenStopChecks, &InterruptOnStop::ask, this);
  }
  ~InterruptOnStop() {
    if (stopRequested_) sqlite3_progress_handler(handle_, 0, nullptr, nullptr);
  }
  InterruptOnStop(const InterruptOnStop&) = delete;
  InterruptOnStop& operator=(const InterruptOnStop&) = delete;

 private:
  static int ask(void* self) { return static_cast<InterruptOnStop*>(self)->stopRequested_() ? 1 : 0; }

  sqlite3* handle_;
  const std::function<bool()>& stopRequested_;
};

bool removeIfPresent(const QString& path) { return !QFileInfo::exists(path) || QFile::remove(path); }

void removeWithCompanions(const QString& path) {
  for (const QString& name : {path, path + kWal, path + kShm, path + kJournal}) removeIfPresent(name);
}

// rename(2): replaces the target in one step, unlike QFile::rename.
bool replace(const QString& from, const QString& to) {
  return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A byte-for-byte copy of a database and its write-ahead log; answers why it failed.
std::optional<QString> copyWithLog(const QString& from, const QString& to) {
  if (auto error = platform::PrivateFiles::copyNew(from, to)) return error;
  // An empty log holds nothing.
  if (QFileInfo(from + kWal).size() > 0) {
    if (auto error = platform::PrivateFiles::copyNew(from + kWal, to + kWal)) {
      removeIfPresent(to);
      return error;
    }
  }
  return std::nullopt;
}

// Puts a rebuilt file in the database's place. The damaged file's log and index go first: they
// would be read as part of the new file (its copy aside has them).
bool putInPlace(const QString& fresh, const QString& dbPath) {
  removeIfPresent(dbPath + kWal);
  removeIfPresent(dbPath + kShm);
  removeIfPresent(dbPath + kJournal);
  return replace(fresh, dbPath);
}

}  // namespace

RewriteDatabaseRepair::RewriteDatabaseRepair(QString dbPath, QDateTime now, std::function<bool()> stopRequested)
    : dbPath_(std::move(dbPath)), now_(std::move(now)), stopRequested_(std::move(stopRequested)) {}

void RewriteDatabaseRepair::keepLogOutOfFile(SQLite::Database& db) { setLogKeptOut(db, true); }

bool RewriteDatabaseRepair::causeInFile(int code) {
  switch (code & 0xff) {
    case SQLITE_CORRUPT:  // a malformed page, record or schema
    case SQLITE_NOTADB:   // no database header
    case SQLITE_FORMAT:   // a format this SQLite does not know
      return true;
    default:
      return false;  // busy, locked, permissions, a full disk, a failing disk, interrupted
  }
}

RewriteDatabaseRepair::Verdict RewriteDatabaseRepair::check(SQLite::Database& db) {
  // Set before anything is read, so that a check given up part-way (the program quitting) leaves
  // the file and its log as they were. (An empty log holds nothing: it is removed at the close as
  // usual.)
  setLogKeptOut(db, QFileInfo(dbPath_ + kWal).size() > 0);
  if (const auto fault = headerOf(dbPath_).fault()) {
    log(QStringLiteral("Database check failed: ") + *fault);
    return Verdict::NeedsRebuild;
  }
  const InterruptOnStop interrupt(db, stopRequested_);
  QString problem;
  switch (quickCheck(db, &problem)) {
    case Finding::Sound:
      setLogKeptOut(db, false);
      return Verdict::Sound;
    case Finding::Unchecked:
      log(QStringLiteral("Could not check database: ") + problem);
      setLogKeptOut(db, false);  // nothing known to be wrong with the file: used as it is
      return Verdict::Unchecked;
    case Finding::Stopped:
      log(QStringLiteral("Stopped checking database: the program is quitting; the file is left as it was"));
      return Verdict::Stopped;
    case Finding::Damaged:
      break;
  }
  if (stopRequested()) return Verdict::Stopped;
  log(QStringLiteral("Database check failed: ") + problem);
  return Verdict::NeedsRebuild;
}

bool RewriteDatabaseRepair::rebuild() {
  const QString aside = freeAsideName();
  if (aside.isEmpty()) {
    log(QStringLiteral(
        "Could not rebuild damaged database: no free name to keep it aside under; it is left as it was"));
    return false;
  }
  if (const auto error = copyWithLog(dbPath_, aside)) {
    log(QStringLiteral("Could not keep damaged database aside: %1; it is left as it was").arg(*error));
    return false;
  }
  const QString fresh = dbPath_ + QLatin1String(kRebuildSuffix);
  const QString scratch = dbPath_ + QLatin1String(kScratchSuffix);
  removeWithCompanions(fresh);
  removeWithCompanions(scratch);
  // Until the fresh file takes its place the database is as it was, so the copy aside is not kept:
  // another one is made at the next attempt.
  const auto giveUp = [&](const QString& message) {
    log(stopRequested()
            ? QStringLiteral("Stopped rebuilding damaged database: the program is quitting; the file is left as it was")
            : message);
    removeWithCompanions(fresh);
    removeWithCompanions(scratch);
    removeIfPresent(aside + kWal);
    removeIfPresent(aside);
    return false;
  };

  // The rows are read from a copy, so that nothing SQLite does while reading a damaged file (its
  // log, its recovery) reaches the person's file, and so that a damaged header can be mended: the
  // pages behind it are read again.
  if (const auto error = copyWithLog(aside, scratch)) {
    return giveUp(QStringLiteral("Could not rebuild damaged database: %1").arg(*error));
  }
  const bool hasLog = QFileInfo(scratch + kWal).size() > 0;
  const bool notADatabase = !headerOf(scratch).hasFormatString();
  if (const auto error = SqliteFileHeader::mendFile(scratch, hasLog)) {
    log(QStringLiteral("Could not mend the damaged database's header: ") + *error);
  }
  const SqliteFileHeader mended = headerOf(scratch);
  const TablePages pages(scratch, mended.pageSize().value_or(0), mended.reservedBytes());

  // Rows are copied even when only an index is damaged: the new file's indexes are made from its
  // rows when it is opened, and nothing is rebuilt in the person's file.
  DamagedTableCopy::Result copy;
  try {
    platform::PrivateFiles::makeFile(fresh);
    SQLite::Database to(fresh.toStdString(), SQLite::OPEN_READWRITE);
    const InterruptOnStop interruptTo(to, stopRequested_);
    to.exec(rewriteschema::kCreateTable);
    SQLite::Transaction transaction(to);
    // A file whose pages SQLite cannot read even with its header mended gives no rows; the fresh
    // file takes its place all the same, so that the history stores again.
    std::optional<SQLite::Database> from;
    try {
      from.emplace(scratch.toStdString(), SQLite::OPEN_READWRITE);
      setLogKeptOut(*from, true);
    } catch (const SQLite::Exception& error) {
      log(QStringLiteral("Could not read the damaged database: ") + QString::fromUtf8(error.what()));
    }
    if (from) {
      const InterruptOnStop interruptFrom(*from, stopRequested_);
      copy = DamagedTableCopy(*from, to, QFileInfo(scratch).size(), &pages, stopRequested_).run();
      if (copy.stopped || stopRequested()) throw SQLite::Exception("stopped: the program is quitting");
      // Ids are never handed out twice, also not those of rows that were deleted or lost; a counter
      // damaged to near the largest id would leave no id for the next rewrite, and is not taken.
      const std::optional<int64_t> sequence =
          singleInteger(*from, "SELECT seq FROM sqlite_sequence WHERE name = 'rewrites'");
      if (sequence && *sequence <= kHighestSequenceKept) {
        SQLite::Statement raise(to, "UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = 'rewrites'");
        raise.bind(1, static_cast<int64_t>(*sequence));
        if (raise.exec() == 0) {
          SQLite::Statement add(to, "INSERT INTO sqlite_sequence (name, seq) VALUES ('rewrites', ?)");
          add.bind(1, static_cast<int64_t>(*sequence));
          add.exec();
        }
      }
    }
    transaction.commit();
  } catch (const SQLite::Exception& error) {
    return giveUp(QStringLiteral("Could not rebuild damaged database: ") + QString::fromUtf8(error.what()));
  }
  removeWithCompanions(scratch);

  if (!putInPlace(fresh, dbPath_)) {
    log(QStringLiteral("Could not rebuild damaged database: the new file could not take its place; the damaged "
                       "file is kept aside as %1")
            .arg(aside));
    removeWithCompanions(fresh);
    return false;
  }
  if (notADatabase && copy.copied == 0) {
    log(QStringLiteral("Kept unreadable database aside as %1 (it is not a database); starting a new one").arg(aside));
    return true;
  }
  if (copy.complete) {
    log(QStringLiteral(
            "Rebuilt damaged database: copied all %1 rows into a new file; kept the damaged file aside as %2")
            .arg(copy.copied)
            .arg(aside));
    return true;
  }
  QStringList details;
  if (copy.withDefaults > 0) {
    details << QStringLiteral("%1 with unreadable columns left at their defaults").arg(copy.withDefaults);
  }
  if (copy.renumbered > 0)
    details << QStringLiteral("%1 found under another row's id kept under a new id").arg(copy.renumbered);
  if (copy.fromPages > 0)
    details << QStringLiteral("%1 read from pages the table no longer reaches").arg(copy.fromPages);
  const QString lost = copy.listed && *copy.listed >= copy.copied ? QString::number(*copy.listed - copy.copied)
                                                                  : QStringLiteral("an unknown number of rows");
  log(QStringLiteral("Kept damaged database aside as %1; copied %2 readable rows%3, %4 could not be read")
          .arg(aside)
          .arg(copy.copied)
          .arg(details.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(details.join(QStringLiteral(", "))))
          .arg(lost));
  return true;
}

QString RewriteDatabaseRepair::freeAsideName() const {
  const QString base =
      dbPath_ + QLatin1String(kDamagedSuffix) + now_.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
  for (int attempt = 0; attempt < kMaxAsideNameAttempts; ++attempt) {
    const QString name = attempt == 0 ? base : QStringLiteral("%1-%2").arg(base).arg(attempt + 1);
    if (!QFileInfo::exists(name) && !QFileInfo::exists(name + kWal)) return name;
  }
  return {};
}

}  // namespace zq
