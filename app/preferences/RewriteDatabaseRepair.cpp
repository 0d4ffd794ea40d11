#include "app/preferences/RewriteDatabaseRepair.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>
#include <stdio.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <limits>
#include <optional>
#include <unordered_set>

#include "app/preferences/RewriteSchema.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/PrivateFiles.h"

namespace zq {
namespace {

constexpr auto kLogPrefix = "[ZQ-Mac][LocalRewriteStore] ";
constexpr auto kRebuildSuffix = ".rebuilding";
// Ids probed one at a time past an unreadable page, per page of the file, over the whole repair.
// A damaged page holds a few dozen rows, so this reaches past it; garbage ids (a highest id
// near 2^62) cannot turn the probing into years of work.
constexpr qint64 kProbesPerPage = 64;
// The fewest bytes a row takes on a table page (length, id and record header of one byte each,
// and its two-byte pointer): no sound file hands back more rows than its pages can hold this way,
// so a scan that does is going round in circles through damaged pages.
constexpr qint64 kMinRowBytes = 5;
// SQLite virtual-machine steps between two questions whether the program is quitting.
constexpr int kStepsBetweenStopChecks = 1000;
// Characters of the check's first finding that go into the log.
constexpr int kMaxProblemLength = 200;
// Attempts at finding a free name for a damaged file kept aside.
constexpr int kMaxAsideNameAttempts = 1000;

void log(const QString& message) { logLine(QString::fromLatin1(kLogPrefix) + message); }

bool isCorruption(int code) { return (code & 0xff) == SQLITE_CORRUPT; }

// The quick check's verdict: true when sound, false with the first problem when damaged, no value
// when it could not run for another reason (busy, not a database).
std::optional<bool> quickCheck(SQLite::Database& db, QString* problem) {
  try {
    SQLite::Statement check(db, "PRAGMA quick_check");
    QStringList rows;
    int rc = SQLITE_ROW;
    while ((rc = check.tryExecuteStep()) == SQLITE_ROW) rows << QString::fromUtf8(check.getColumn(0).getText());
    if (rc != SQLITE_DONE) {
      *problem = QString::fromUtf8(db.getErrorMsg());
      return isCorruption(rc) ? std::optional<bool>(false) : std::nullopt;
    }
    if (rows == QStringList{QStringLiteral("ok")}) return true;
    // The first finding names the structure and page, never row content.
    *problem = rows.value(0).simplified().left(kMaxProblemLength);
    return false;
  } catch (const SQLite::Exception& error) {
    *problem = QString::fromUtf8(error.what());
    return isCorruption(error.getErrorCode()) ? std::optional<bool>(false) : std::nullopt;
  }
}

std::optional<qint64> singleInteger(SQLite::Database& db, const char* query) {
  try {
    SQLite::Statement statement(db, query);
    if (statement.tryExecuteStep() != SQLITE_ROW || statement.getColumn(0).isNull()) return std::nullopt;
    return statement.getColumn(0).getInt64();
  } catch (const SQLite::Exception&) {
    return std::nullopt;
  }
}

// The table's columns this build knows, in table order; no value when the schema cannot be read.
std::optional<QStringList> knownColumns(SQLite::Database& db) {
  try {
    QStringList present;
    SQLite::Statement pragma(db, "PRAGMA table_info(rewrites)");
    int rc = SQLITE_ROW;
    while ((rc = pragma.tryExecuteStep()) == SQLITE_ROW) present << QString::fromUtf8(pragma.getColumn(1).getText());
    if (rc != SQLITE_DONE) return std::nullopt;
    QStringList known;
    for (const char* column : rewriteschema::kColumns) {
      if (present.contains(QLatin1String(column))) known << QLatin1String(column);
    }
    return known;
  } catch (const SQLite::Exception&) {
    return std::nullopt;
  }
}

// Binds a value as read, keeping its storage class.
void bindColumn(SQLite::Statement& statement, int index, const SQLite::Column& column) {
  switch (column.getType()) {
    case SQLITE_INTEGER:
      statement.bind(index, static_cast<int64_t>(column.getInt64()));
      break;
    case SQLITE_FLOAT:
      statement.bind(index, column.getDouble());
      break;
    case SQLITE_TEXT: {
      const char* text = column.getText();
      statement.bind(index, std::string(text, static_cast<size_t>(column.getBytes())));
      break;
    }
    case SQLITE_BLOB:
      statement.bind(index, column.getBlob(), column.getBytes());
      break;
    default:
      statement.bind(index);
  }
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

// rename(2): replaces the target in one step, unlike QFile::rename.
bool replace(const QString& from, const QString& to) {
  return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

}  // namespace

RewriteDatabaseRepair::RewriteDatabaseRepair(QString dbPath, QDateTime now, std::function<bool()> stopRequested)
    : dbPath_(std::move(dbPath)), now_(std::move(now)), stopRequested_(std::move(stopRequested)) {}

RewriteDatabaseRepair::Verdict RewriteDatabaseRepair::check(SQLite::Database& db) {
  const InterruptOnStop interrupt(db, stopRequested_);
  QString problem;
  const auto sound = quickCheck(db, &problem);
  if (!sound) {
    log(QStringLiteral("Could not check database: ") + problem);
    return Verdict::Unchecked;
  }
  if (*sound) return Verdict::Sound;
  log(QStringLiteral("Database check failed: ") + problem);
  // An index is derived data: rebuilding it from the table is enough when the table is sound.
  if (db.tryExec("REINDEX") == SQLITE_OK && quickCheck(db, &problem).value_or(false)) {
    log(QStringLiteral("Rebuilt damaged indexes"));
    return Verdict::Sound;
  }
  return Verdict::NeedsRebuild;
}

bool RewriteDatabaseRepair::rebuild() {
  const QString fresh = dbPath_ + QLatin1String(kRebuildSuffix);
  removeIfPresent(fresh);
  removeIfPresent(fresh + QStringLiteral("-journal"));
  Copy copy;
  std::optional<qint64> total;
  try {
    platform::PrivateFiles::makeFile(fresh);
    SQLite::Database from(dbPath_.toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Database to(fresh.toStdString(), SQLite::OPEN_READWRITE);
    const InterruptOnStop interruptFrom(from, stopRequested_);
    const InterruptOnStop interruptTo(to, stopRequested_);
    to.exec(rewriteschema::kCreateTable);
    total = singleInteger(from, "SELECT count(*) FROM rewrites");
    SQLite::Transaction transaction(to);
    copy = copyReadableRows(from, to);
    if (copy.stopped || stopRequested()) throw SQLite::Exception("stopped: the program is quitting");
    // Ids are never handed out twice, also not those of rows that were deleted or lost.
    if (const auto sequence = singleInteger(from, "SELECT seq FROM sqlite_sequence WHERE name = 'rewrites'")) {
      SQLite::Statement raise(to, "UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = 'rewrites'");
      raise.bind(1, static_cast<int64_t>(*sequence));
      if (raise.exec() == 0) {
        SQLite::Statement add(to, "INSERT INTO sqlite_sequence (name, seq) VALUES ('rewrites', ?)");
        add.bind(1, static_cast<int64_t>(*sequence));
        add.exec();
      }
    }
    transaction.commit();
  } catch (const SQLite::Exception& error) {
    if (stopRequested()) {
      log(QStringLiteral("Stopped rebuilding damaged database: the program is quitting; the file is left as it was"));
    } else {
      log(QStringLiteral("Could not rebuild damaged database: ") + QString::fromUtf8(error.what()));
    }
    removeIfPresent(fresh);
    return false;
  }

  if (copy.complete && !copy.stopped) {
    // Every row was read: the damage lay outside the table, and the new file holds all of it.
    removeIfPresent(dbPath_ + QStringLiteral("-wal"));
    removeIfPresent(dbPath_ + QStringLiteral("-shm"));
    if (!replace(fresh, dbPath_)) {
      log(QStringLiteral("Could not rebuild damaged database: the new file could not take its place"));
      removeIfPresent(fresh);
      return false;
    }
    log(QStringLiteral("Rebuilt damaged database: copied all %1 rows into a new file").arg(copy.copied));
    return true;
  }

  const QString aside = freeAsideName();
  if (aside.isEmpty() || !replace(dbPath_, aside)) {
    log(QStringLiteral("Could not rebuild damaged database: it could not be moved aside"));
    removeIfPresent(fresh);
    return false;
  }
  // The write-ahead log belongs to the damaged file; the shared-memory index is rebuilt on open.
  if (QFileInfo::exists(dbPath_ + QStringLiteral("-wal"))) replace(dbPath_ + QStringLiteral("-wal"), aside + "-wal");
  removeIfPresent(dbPath_ + QStringLiteral("-shm"));
  if (!replace(fresh, dbPath_)) {
    replace(aside, dbPath_);
    log(QStringLiteral("Could not rebuild damaged database: the new file could not take its place"));
    removeIfPresent(fresh);
    return false;
  }
  const QString lost = total && *total >= copy.copied ? QString::number(*total - copy.copied)
                                                      : QStringLiteral("an unknown number of rows");
  log(QStringLiteral("Kept damaged database aside as %1; copied %2 readable rows, %3 could not be read")
          .arg(aside)
          .arg(copy.copied)
          .arg(lost));
  return true;
}

RewriteDatabaseRepair::Copy RewriteDatabaseRepair::copyReadableRows(SQLite::Database& from, SQLite::Database& to) {
  Copy copy;
  const auto columns = knownColumns(from);
  if (!columns || !columns->contains(QStringLiteral("id"))) {
    copy.complete = !columns.has_value() ? false : columns->isEmpty();
    return copy;
  }
  const QString list = columns->join(QStringLiteral(", "));
  QStringList marks;
  for (int i = 0; i < columns->size(); ++i) marks << QStringLiteral("?");
  // NOT INDEXED: rows are read from the table itself, whatever state its indexes are in.
  SQLite::Statement range(
      from, QStringLiteral("SELECT %1 FROM rewrites NOT INDEXED WHERE id > ? ORDER BY id").arg(list).toStdString());
  SQLite::Statement one(from,
                        QStringLiteral("SELECT %1 FROM rewrites NOT INDEXED WHERE id = ?").arg(list).toStdString());
  SQLite::Statement insert(to, QStringLiteral("INSERT INTO rewrites (%1) VALUES (%2)")
                                   .arg(list, marks.join(QStringLiteral(", ")))
                                   .toStdString());
  const int idColumn = static_cast<int>(columns->indexOf(QStringLiteral("id")));

  // A damaged table can hand the same row back more than once, in any order.
  std::unordered_set<qint64> copiedIds;
  const auto copyRow = [&](SQLite::Statement& row) {
    const qint64 id = row.getColumn(idColumn).getInt64();
    if (copiedIds.count(id)) return id;
    insert.tryReset();
    insert.clearBindings();
    for (int i = 0; i < columns->size(); ++i) bindColumn(insert, i + 1, row.getColumn(i));
    // A row from a damaged page can break the table's constraints: it is not copied.
    if (insert.tryExecuteStep() == SQLITE_DONE) {
      ++copy.copied;
      copiedIds.insert(id);
    } else {
      copy.complete = false;
    }
    return id;
  };

  // What the file's size allows: more rows read than its pages can hold, or more ids probed than
  // its damaged pages can account for, and the repair stops with what it has.
  const qint64 pageSize = std::max<qint64>(1, singleInteger(from, "PRAGMA page_size").value_or(1));
  const qint64 pages = std::max<qint64>(1, QFileInfo(dbPath_).size() / pageSize);
  qint64 readsLeft = pages * std::max<qint64>(1, pageSize / kMinRowBytes);
  qint64 probesLeft = pages * kProbesPerPage;
  const std::optional<qint64> highest =
      std::max(singleInteger(from, "SELECT max(id) FROM rewrites NOT INDEXED"),
               singleInteger(from, "SELECT seq FROM sqlite_sequence WHERE name = 'rewrites'"));

  // The highest id read so far. Each scan starts after it and it never moves back, so every scan
  // after an unreadable page starts further on than the one before.
  std::optional<qint64> cursor;
  for (;;) {
    range.tryReset();
    range.bind(1, static_cast<int64_t>(cursor.value_or(std::numeric_limits<qint64>::min())));
    int rc = SQLITE_ROW;
    while (readsLeft > 0 && (rc = range.tryExecuteStep()) == SQLITE_ROW) {
      --readsLeft;
      const qint64 id = copyRow(range);
      cursor = std::max(cursor.value_or(id), id);
    }
    if (stopRequested()) {
      copy.stopped = true;
      copy.complete = false;
      return copy;
    }
    if (readsLeft <= 0) {
      copy.complete = false;
      log(QStringLiteral("Stopped reading the damaged table: it hands back more rows than its pages can hold"));
      break;
    }
    if (rc == SQLITE_DONE) break;
    copy.complete = false;
    // The scan hit a damaged page: probe the ids after the highest one read, one at a time, until
    // one reads again, then scan on from there.
    if (cursor == std::numeric_limits<qint64>::max()) break;
    bool resumed = false;
    for (qint64 id = cursor ? *cursor + 1 : 1; probesLeft > 0 && (!highest || id <= *highest); ++id) {
      --probesLeft;
      if (stopRequested()) break;
      one.tryReset();
      one.bind(1, static_cast<int64_t>(id));
      if (one.tryExecuteStep() == SQLITE_ROW) {
        copyRow(one);
        cursor = id;
        resumed = true;
        break;
      }
    }
    if (!resumed) break;
  }
  copy.stopped = stopRequested();
  return copy;
}

QString RewriteDatabaseRepair::freeAsideName() const {
  const QString base =
      dbPath_ + QLatin1String(kDamagedSuffix) + now_.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
  for (int attempt = 0; attempt < kMaxAsideNameAttempts; ++attempt) {
    const QString name = attempt == 0 ? base : QStringLiteral("%1-%2").arg(base).arg(attempt + 1);
    if (!QFileInfo::exists(name)) return name;
  }
  return {};
}

}  // namespace zq
