#include "app/preferences/LocalRewriteStore.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <limits>

#include "app/preferences/RewriteDatabaseRepair.h"
#include "app/preferences/RewriteSchema.h"
#include "app/preferences/UserExampleSelection.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Platform.h"
#include "platform/foundation/PrivateFiles.h"

namespace zq {
namespace {

constexpr auto kLogPrefix = "[ZQ-Mac][LocalRewriteStore] ";

// Listings read newest first and the example selection filters by host; with these indexes they
// read only the rows they return instead of sorting the whole history (on 100,000 rows a listing
// of 200 drops from about 440 ms to under 1 ms). IF NOT EXISTS keeps older files working.
// The first is rewriteschema::kListingIndex.
constexpr auto kCreateIndexes =
    "CREATE INDEX IF NOT EXISTS rewrites_appliedAt ON rewrites (appliedAt);\n"
    "CREATE INDEX IF NOT EXISTS rewrites_hostAppId_appliedAt ON rewrites (hostAppId, appliedAt);";

struct ColumnMigration {
  const char* column;
  const char* alter;
  const char* failure;
};
constexpr ColumnMigration kWritingTraitsMigration{"writingTraits", "ALTER TABLE rewrites ADD COLUMN writingTraits TEXT",
                                                  "Failed to add writingTraits column: "};
constexpr ColumnMigration kIsLikedMigration{
    "isLiked", "ALTER TABLE rewrites ADD COLUMN isLiked INTEGER NOT NULL DEFAULT 0", "Failed to add isLiked column: "};

constexpr auto kInsert =
    "    INSERT INTO rewrites (appliedAt, hostAppId, userId, originalText, rewrittenText, entryPoint, captureSource, "
    "writingTraits, isLiked)\n"
    "    VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Rows applied within the same second share appliedAt; the id breaks the tie so the newest row
// really comes first.
constexpr auto kFetchEntries =
    "    SELECT id, appliedAt, hostAppId, userId, originalText, rewrittenText, entryPoint, captureSource, "
    "writingTraits, isLiked\n"
    "    FROM rewrites\n"
    "    ORDER BY appliedAt DESC, id DESC\n"
    "    LIMIT ?";
constexpr auto kSetLiked = "UPDATE rewrites SET isLiked = ? WHERE id = ?";
constexpr auto kDeleteOne = "DELETE FROM rewrites WHERE id = ?";
constexpr auto kDeleteUnknownHost =
    "DELETE FROM rewrites WHERE hostAppId IS NULL OR hostAppId = '' OR hostAppId = 'unknown'";
constexpr auto kDeleteHost = "DELETE FROM rewrites WHERE hostAppId = ?";
constexpr auto kHostCandidates =
    "SELECT id, appliedAt, hostAppId, originalText, rewrittenText, writingTraits, isLiked FROM rewrites "
    "WHERE hostAppId = ? ORDER BY appliedAt DESC, id DESC LIMIT ?";
constexpr auto kUnknownHostCandidates =
    "SELECT id, appliedAt, hostAppId, originalText, rewrittenText, writingTraits, isLiked FROM rewrites "
    "WHERE hostAppId IS NULL OR hostAppId = '' OR hostAppId = 'unknown' ORDER BY appliedAt DESC, id DESC LIMIT ?";
constexpr auto kRecentCandidates =
    "SELECT id, appliedAt, hostAppId, originalText, rewrittenText, writingTraits, isLiked FROM rewrites "
    "ORDER BY appliedAt DESC, id DESC LIMIT ?";

// The files SQLite keeps beside the database while it is open.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

constexpr auto kUnknownHost = "unknown";
constexpr auto kTraitSeparator = ",";
constexpr auto kEmptyJSON = "[]";

void log(const char* message) { logLine(QString::fromLatin1(kLogPrefix) + QString::fromUtf8(message)); }
void log(const char* message, const QString& detail) {
  logLine(QString::fromLatin1(kLogPrefix) + QString::fromUtf8(message) + detail);
}
QString errorText(const SQLite::Database& db) {
  const char* message = db.getErrorMsg();
  return message && *message ? QString::fromUtf8(message) : QStringLiteral("unknown error");
}

// Text is bound with its byte length, so a NUL inside it is stored like any other character.
void bindText(SQLite::Statement& statement, int index, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  statement.bind(index, std::string(utf8.constData(), static_cast<size_t>(utf8.size())));
}
void bindOptionalText(SQLite::Statement& statement, int index, const std::optional<QString>& text) {
  if (text) {
    bindText(statement, index, *text);
  } else {
    statement.bind(index);  // NULL
  }
}
QString readText(const SQLite::Column& column) {
  const char* text = column.getText();  // before getBytes, as SQLite asks
  return QString::fromUtf8(text, column.getBytes());
}
std::optional<QString> readOptionalText(const SQLite::Column& column) {
  if (column.isNull()) return std::nullopt;
  return readText(column);
}

// Every stored value has this one fixed-width form, so the column orders as text by time.
QString isoNow(const platform::Scheduler& scheduler) { return scheduler.wallNow().toUTC().toString(Qt::ISODate); }

bool isUnknownHost(const std::optional<QString>& hostAppId) {
  return !hostAppId || hostAppId->isEmpty() || *hostAppId == QLatin1String(kUnknownHost);
}

int boundLimit(int64_t limit) {
  return static_cast<int>(std::clamp<int64_t>(limit, 0, std::numeric_limits<int32_t>::max()));
}

// Adds the column unless PRAGMA table_info lists it already; answers SQLite's result code.
int migrateColumn(SQLite::Database& db, const ColumnMigration& migration) {
  try {
    SQLite::Statement pragma(db, "PRAGMA table_info(rewrites)");
    while (pragma.tryExecuteStep() == SQLITE_ROW) {
      if (pragma.getColumn(1).getString() == migration.column) return SQLITE_OK;
    }
  } catch (const SQLite::Exception&) {
    // The pragma did not prepare: try the ALTER, which reports its own failure.
  }
  const int rc = db.tryExec(migration.alter);
  if (rc != SQLITE_OK) log(migration.failure, errorText(db));
  return rc;
}

std::atomic<LocalRewriteStore*> sharedStore{nullptr};

}  // namespace

LocalRewriteStore::LocalRewriteStore(platform::Scheduler& scheduler, QString dbPath, platform::SerialQueue::Mode mode,
                                     std::chrono::milliseconds busyTimeout)
    : scheduler_(scheduler),
      dbPath_(std::move(dbPath)),
      busyTimeout_(busyTimeout),
      queue_(QString::fromLatin1(kQueueLabel), mode) {
  // An error here shows up as a failed open.
  platform::PrivateFiles::makeFolder(QFileInfo(dbPath_).absolutePath());
}

LocalRewriteStore::~LocalRewriteStore() { stop(); }

LocalRewriteStore& LocalRewriteStore::shared() {
  static LocalRewriteStore* const store = [] {
    auto* made = new LocalRewriteStore(*platform::Platform::current().scheduler, platform::Paths::rewritesDatabase());
    sharedStore = made;
    return made;
  }();
  return *store;
}

void LocalRewriteStore::stop() {
  stopping_ = true;
  queue_.stop();
  db_.reset();  // the worker has ended: nothing else touches it now
}

void LocalRewriteStore::stopShared() {
  if (LocalRewriteStore* store = sharedStore.load()) store->stop();
}

std::unique_ptr<SQLite::Database> LocalRewriteStore::openDatabase() {
  // Made owner-only before SQLite sees it: SQLite gives its journal and write-ahead log the
  // database's mode. Files an older build left open to others are tightened.
  platform::PrivateFiles::makeFile(dbPath_);
  for (const char* suffix : kCompanionSuffixes) platform::PrivateFiles::restrict(dbPath_ + QLatin1String(suffix));
  std::unique_ptr<SQLite::Database> db;
  try {
    db = std::make_unique<SQLite::Database>(dbPath_.toUtf8().toStdString(),
                                            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Another connection holding the file (a reader, a short write) delays us instead of failing us.
    db->setBusyTimeout(static_cast<int>(busyTimeout_.count()));
  } catch (const SQLite::Exception& error) {
    log("Failed to open database: ", QString::fromUtf8(error.what()));
    return nullptr;
  }
  return db;
}

bool LocalRewriteStore::ensureOpen() {
  if (db_) return true;
  std::unique_ptr<SQLite::Database> db = openDatabase();
  if (!db) return false;
  RewriteDatabaseRepair repair(dbPath_, scheduler_.wallNow(), [this] { return stopping_.load(); });
  if (!checked_) {
    switch (repair.check(*db)) {
      case RewriteDatabaseRepair::Verdict::Stopped:
        return false;  // closed without writing anything into it
      case RewriteDatabaseRepair::Verdict::NeedsRebuild:
        db.reset();
        // When no copy can be kept aside or no fresh file made, or the program is quitting, the
        // damaged one stays in use as it was; work queued before the quit still runs against it.
        repair.rebuild();
        db = openDatabase();
        if (!db) return false;
        checked_ = true;
        break;
      case RewriteDatabaseRepair::Verdict::Sound:
        checked_ = true;
        break;
      case RewriteDatabaseRepair::Verdict::Unchecked:
        break;
    }
  }
  int rc = prepareSchema(*db);
  // A file that passed the check but cannot take the store's schema for a cause in its content is
  // damaged all the same: mended once, so that the history stores again.
  if (rc != SQLITE_OK && RewriteDatabaseRepair::causeInFile(rc) && !rebuiltAfterSetup_) {
    rebuiltAfterSetup_ = true;
    RewriteDatabaseRepair::keepLogOutOfFile(*db);
    db.reset();
    if (!repair.rebuild()) return false;
    db = openDatabase();
    if (!db) return false;
    rc = prepareSchema(*db);
  }
  if (rc != SQLITE_OK) return false;
  db_ = std::move(db);
  return true;
}

void LocalRewriteStore::writeMendingDamage(const std::function<int()>& write) {
  const int rc = write();
  if (rc == SQLITE_OK || rc == SQLITE_DONE || !RewriteDatabaseRepair::causeInFile(rc) || !db_ || mendedWhileInUse_) {
    return;
  }
  // Damaged while the program runs (a failing disk, another program writing into it): checked and
  // mended now rather than at the next launch, so that this write and the next ones are kept.
  mendedWhileInUse_ = true;
  log("Database found damaged while in use; checking it again");
  RewriteDatabaseRepair::keepLogOutOfFile(*db_);
  db_.reset();
  checked_ = false;
  write();
}

int LocalRewriteStore::prepareSchema(SQLite::Database& db) {
  // With write-ahead logging readers never block an insert, nor an insert a reader.
  try {
    const std::string mode = db.execAndGet("PRAGMA journal_mode=WAL").getString();
    if (mode != "wal") log("Write-ahead logging unavailable; journal mode is ", QString::fromStdString(mode));
  } catch (const SQLite::Exception& error) {
    log("Write-ahead logging unavailable: ", QString::fromUtf8(error.what()));
  }
  if (const int rc = db.tryExec(rewriteschema::kCreateTable); rc != SQLITE_OK) {
    log("Failed to create table: ", errorText(db));
    return rc;
  }
  for (const ColumnMigration* migration : {&kWritingTraitsMigration, &kIsLikedMigration}) {
    if (const int rc = migrateColumn(db, *migration); rc != SQLITE_OK) return rc;
  }
  // The indexes only speed things up; a file that cannot take them still works without them.
  if (db.tryExec(kCreateIndexes) != SQLITE_OK) log("Failed to create index: ", errorText(db));
  return SQLITE_OK;
}

void LocalRewriteStore::logRewrite(std::optional<QString> hostAppId, QString userId, QString originalText,
                                   QString rewrittenText, std::optional<QString> entryPoint,
                                   std::optional<QString> captureSource, std::optional<QStringList> writingTraitIDs,
                                   bool liked) {
  queue_.async([this, hostAppId = std::move(hostAppId), userId = std::move(userId),
                originalText = std::move(originalText), rewrittenText = std::move(rewrittenText),
                entryPoint = std::move(entryPoint), captureSource = std::move(captureSource),
                writingTraitIDs = std::move(writingTraitIDs), liked]() {
    writeMendingDamage([&]() -> int {
      if (!ensureOpen()) {
        log("Failed to initialize database");
        return SQLITE_CANTOPEN;
      }
      std::optional<SQLite::Statement> insert;
      try {
        insert.emplace(*db_, kInsert);
      } catch (const SQLite::Exception& error) {
        log("Failed to prepare insert statement: ", QString::fromUtf8(error.what()));
        return error.getErrorCode();
      }
      try {
        bindText(*insert, 1, isoNow(scheduler_));
        bindOptionalText(*insert, 2, hostAppId);
        bindText(*insert, 3, userId);
        bindText(*insert, 4, originalText);
        bindText(*insert, 5, rewrittenText);
        bindOptionalText(*insert, 6, entryPoint);
        bindOptionalText(*insert, 7, captureSource);
        std::optional<QString> traits;
        if (writingTraitIDs && !writingTraitIDs->isEmpty()) traits = writingTraitIDs->join(kTraitSeparator);
        bindOptionalText(*insert, 8, traits);
        insert->bind(9, liked ? 1 : 0);
      } catch (const SQLite::Exception& error) {
        log("Failed to insert rewrite: ", QString::fromUtf8(error.what()));
        return error.getErrorCode();
      }
      const int rc = insert->tryExecuteStep();
      if (rc != SQLITE_DONE) {
        log("Failed to insert rewrite: ", errorText(*db_));
      } else {
        log("Logged rewrite to local database");
      }
      return rc;
    });
  });
}

void LocalRewriteStore::fetchEntries(int limit, EntriesCompletion completion) {
  queue_.async([this, limit, completion = std::move(completion)]() {
    std::vector<LocalRewriteEntry> entries;
    auto answer = [&] {
      scheduler_.async([completion, entries = std::move(entries)]() mutable { completion(std::move(entries)); });
    };
    if (!ensureOpen()) {
      log("Failed to initialize database for fetch");
      answer();
      return;
    }
    std::optional<SQLite::Statement> select;
    try {
      select.emplace(*db_, kFetchEntries);
      select->bind(1, boundLimit(limit));
    } catch (const SQLite::Exception& error) {
      log("Failed to prepare fetch statement: ", QString::fromUtf8(error.what()));
      answer();
      return;
    }
    // A step that is not a row (the end, or an error) ends the list with what was read.
    while (select->tryExecuteStep() == SQLITE_ROW) {
      LocalRewriteEntry entry;
      entry.id = select->getColumn(0).getInt64();
      const QString appliedAt = readText(select->getColumn(1));
      entry.appliedAt = QDateTime::fromString(appliedAt, Qt::ISODate);
      if (!entry.appliedAt.isValid()) entry.appliedAt = scheduler_.wallNow();
      entry.hostAppId = readOptionalText(select->getColumn(2));
      entry.userId = readText(select->getColumn(3));
      entry.originalText = readText(select->getColumn(4));
      entry.rewrittenText = readText(select->getColumn(5));
      entry.entryPoint = readOptionalText(select->getColumn(6));
      entry.captureSource = readOptionalText(select->getColumn(7));
      if (const auto traits = readOptionalText(select->getColumn(8))) {
        entry.writingTraitIDs = traits->split(QLatin1String(kTraitSeparator), Qt::SkipEmptyParts);
      }
      entry.isLiked = select->getColumn(9).getInt64() != 0;
      entries.push_back(std::move(entry));
    }
    answer();
  });
}

void LocalRewriteStore::setLiked(int64_t id, bool liked, std::function<void()> completion) {
  queue_.async([this, id, liked, completion = std::move(completion)]() {
    writeMendingDamage([&]() -> int {
      if (!ensureOpen()) return SQLITE_CANTOPEN;
      try {
        SQLite::Statement update(*db_, kSetLiked);
        update.bind(1, liked ? 1 : 0);
        update.bind(2, static_cast<int64_t>(id));
        return update.tryExecuteStep();
      } catch (const SQLite::Exception& error) {
        // Not reported: the caller only waits for the call back.
        return error.getErrorCode();
      }
    });
    if (completion) scheduler_.async(completion);
  });
}

void LocalRewriteStore::deleteRewrite(int64_t id, DeleteCompletion completion) {
  queue_.async([this, id, completion = std::move(completion)]() {
    bool deleted = false;
    writeMendingDamage([&]() -> int {
      if (!ensureOpen()) {
        log("Failed to initialize database for single delete");
        return SQLITE_CANTOPEN;
      }
      std::optional<SQLite::Statement> remove;
      try {
        remove.emplace(*db_, kDeleteOne);
        remove->bind(1, static_cast<int64_t>(id));
      } catch (const SQLite::Exception& error) {
        log("Failed to prepare single delete statement: ", QString::fromUtf8(error.what()));
        return error.getErrorCode();
      }
      const int rc = remove->tryExecuteStep();
      if (rc == SQLITE_DONE) {
        const int changes = db_->getChanges();
        log("Deleted rewrite id=", QStringLiteral("%1, rowsAffected=%2").arg(id).arg(changes));
        deleted = changes > 0;
      } else {
        log("Failed to delete rewrite id=", QStringLiteral("%1: %2").arg(id).arg(errorText(*db_)));
      }
      return rc;
    });
    if (completion) scheduler_.async([completion, deleted] { completion(deleted); });
  });
}

void LocalRewriteStore::deleteRewrites(std::optional<QString> hostAppId, std::function<void()> completion) {
  queue_.async([this, hostAppId = std::move(hostAppId), completion = std::move(completion)]() mutable {
    writeMendingDamage([&]() -> int {
      if (!ensureOpen()) {
        log("Failed to initialize database for delete");
        return SQLITE_CANTOPEN;
      }
      const bool unknown = isUnknownHost(hostAppId);
      if (hostAppId && *hostAppId == QLatin1String(kUnknownHost)) hostAppId.reset();
      std::optional<SQLite::Statement> remove;
      try {
        remove.emplace(*db_, unknown ? kDeleteUnknownHost : kDeleteHost);
        if (!unknown) bindText(*remove, 1, *hostAppId);
      } catch (const SQLite::Exception& error) {
        log("Failed to prepare delete statement: ", QString::fromUtf8(error.what()));
        return error.getErrorCode();
      }
      const int rc = remove->tryExecuteStep();
      if (rc == SQLITE_DONE) {
        log("Deleted rewrites for hostAppId=", hostAppId ? *hostAppId : QStringLiteral("nil"));
      } else {
        log("Failed to delete rewrites: ", errorText(*db_));
      }
      return rc;
    });
    if (completion) scheduler_.async(completion);
  });
}

void LocalRewriteStore::fetchRecentRewritesJSON(std::optional<QString> hostAppId,
                                                std::optional<QStringList> writingTraitIDs, int limit,
                                                JSONCompletion completion) {
  queue_.async([this, hostAppId = std::move(hostAppId), writingTraitIDs = std::move(writingTraitIDs), limit,
                completion = std::move(completion)]() {
    QString json;
    try {
      json = buildUserExamplesJSON(hostAppId, writingTraitIDs, limit);
    } catch (const std::exception&) {
      json = QString::fromLatin1(kEmptyJSON);
    }
    scheduler_.async([completion, json = std::move(json)] { completion(json); });
  });
}

QString LocalRewriteStore::buildUserExamplesJSON(std::optional<QString> hostAppId,
                                                 const std::optional<QStringList>& writingTraitIDs, int limit) {
  if (!ensureOpen()) {
    log("Failed to initialize database for fetchRecentRewritesJSON");
    return QString::fromLatin1(kEmptyJSON);
  }
  if (isUnknownHost(hostAppId)) hostAppId.reset();
  const auto desired = UserExampleSelection::desiredTraitSet(writingTraitIDs);

  auto sendable = [](std::vector<ExampleCandidate> rows) {
    std::erase_if(
        rows, [](const ExampleCandidate& row) { return !UserExampleSelection::isOriginalSendable(row.originalText); });
    return rows;
  };
  const auto host = sendable(hostCandidates(hostAppId));
  const auto recent =
      sendable(recentCandidates(boundLimit(static_cast<int64_t>(limit) + UserExampleSelection::kRecentCandidateExtra)));
  return UserExampleSelection::encode(UserExampleSelection::select(host, recent, desired, limit));
}

std::vector<ExampleCandidate> LocalRewriteStore::readCandidates(SQLite::Statement& statement) {
  std::vector<ExampleCandidate> rows;
  while (statement.tryExecuteStep() == SQLITE_ROW) {
    ExampleCandidate row;
    row.id = statement.getColumn(0).getInt64();
    row.appliedAt = readText(statement.getColumn(1));
    row.hostAppId = readOptionalText(statement.getColumn(2));
    row.originalText = readText(statement.getColumn(3));
    row.rewrittenText = readText(statement.getColumn(4));
    row.writingTraits = readOptionalText(statement.getColumn(5));
    row.isLiked = statement.getColumn(6).getInt64() != 0;
    rows.push_back(std::move(row));
  }
  return rows;
}

// A query that does not prepare gives no candidates; that only means fewer examples.
std::vector<ExampleCandidate> LocalRewriteStore::hostCandidates(const std::optional<QString>& hostAppId) {
  try {
    SQLite::Statement select(*db_, hostAppId ? kHostCandidates : kUnknownHostCandidates);
    if (hostAppId) {
      bindText(select, 1, *hostAppId);
      select.bind(2, UserExampleSelection::kHostCandidateLimit);
    } else {
      select.bind(1, UserExampleSelection::kHostCandidateLimit);
    }
    return readCandidates(select);
  } catch (const SQLite::Exception&) {
    return {};
  }
}

std::vector<ExampleCandidate> LocalRewriteStore::recentCandidates(int count) {
  try {
    SQLite::Statement select(*db_, kRecentCandidates);
    select.bind(1, count);
    return readCandidates(select);
  } catch (const SQLite::Exception&) {
    return {};
  }
}

}  // namespace zq
