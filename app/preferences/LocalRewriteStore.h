#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/preferences/ExampleCandidate.h"
#include "app/preferences/LocalRewriteEntry.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/SerialQueue.h"

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace zq {

// The local history of applied rewrites, in an SQLite file. Every operation returns at once and
// runs its database work on one serial queue of its own, in the order the operations were made;
// completions are called later on the main queue through the scheduler. Failures never reach the
// caller as errors: they are logged and answered with empty results.
class LocalRewriteStore {
 public:
  static constexpr const char* kQueueLabel = "com.zenquill.localRewriteStore";

  using EntriesCompletion = std::function<void(std::vector<LocalRewriteEntry>)>;
  using DeleteCompletion = std::function<void(bool deleted)>;
  using JSONCompletion = std::function<void(QString json)>;

  // How long an operation waits for another connection that holds the file.
  static constexpr std::chrono::milliseconds kBusyTimeout{5000};

  // Creates the database's folder, owner-only (errors ignored); the database is opened, checked
  // and mended if damaged by the first operation. The scheduler must outlive the store, or the
  // store must be stopped first.
  LocalRewriteStore(platform::Scheduler& scheduler, QString dbPath,
                    platform::SerialQueue::Mode queueMode = platform::SerialQueue::Mode::Threaded,
                    std::chrono::milliseconds busyTimeout = kBusyTimeout);
  // stop()
  ~LocalRewriteStore();
  LocalRewriteStore(const LocalRewriteStore&) = delete;
  LocalRewriteStore& operator=(const LocalRewriteStore&) = delete;

  // The one instance at Paths::rewritesDatabase(), made on first use from Platform::current()
  // and never released.
  static LocalRewriteStore& shared();
  // Finishes the queued work and closes the database; later operations are dropped without an
  // answer. A repair of a damaged file under way is given up, the file left as it was to be mended
  // on the next launch, so quitting never waits on it. Call before the scheduler goes away.
  void stop();
  // stop() on the shared instance, if it was ever made.
  static void stopShared();

  void logRewrite(std::optional<QString> hostAppId, QString userId, QString originalText, QString rewrittenText,
                  std::optional<QString> entryPoint, std::optional<QString> captureSource,
                  std::optional<QStringList> writingTraitIDs, bool liked);
  // Newest first; an empty list on any failure.
  void fetchEntries(int limit, EntriesCompletion completion);
  void setLiked(int64_t id, bool liked, std::function<void()> completion = {});
  // Answers true when a row was deleted.
  void deleteRewrite(int64_t id, DeleteCompletion completion = {});
  // An absent or empty host, or "unknown", removes the rows whose host is NULL, empty or "unknown".
  void deleteRewrites(std::optional<QString> hostAppId, std::function<void()> completion = {});
  // The user examples for a rewrite request as a JSON array; "[]" on any failure.
  void fetchRecentRewritesJSON(std::optional<QString> hostAppId, std::optional<QStringList> writingTraitIDs, int limit,
                               JSONCompletion completion);

  const QString& dbPath() const { return dbPath_; }
  // Blocks until everything queued so far has run (completions may still wait on the main queue).
  void waitUntilIdle() { queue_.waitUntilIdle(); }

 private:
  // Queue only. Opens, checks, creates and migrates the database unless it is already open.
  bool ensureOpen();
  std::unique_ptr<SQLite::Database> openDatabase();
  // Runs a write (it opens the database itself and answers SQLite's result code); one that fails
  // for a cause in the file has the file checked and mended, once per run, and is tried again.
  void writeMendingDamage(const std::function<int()>& write);
  // Creates and migrates the table and its indexes; answers SQLite's result code of the failure.
  int prepareSchema(SQLite::Database& db);
  std::vector<ExampleCandidate> readCandidates(SQLite::Statement& statement);
  std::vector<ExampleCandidate> hostCandidates(const std::optional<QString>& hostAppId);
  std::vector<ExampleCandidate> recentCandidates(int count);
  QString buildUserExamplesJSON(std::optional<QString> hostAppId, const std::optional<QStringList>& writingTraitIDs,
                                int limit);

  platform::Scheduler& scheduler_;
  const QString dbPath_;
  const std::chrono::milliseconds busyTimeout_;
  std::unique_ptr<SQLite::Database> db_;  // touched on the queue only
  bool checked_ = false;                  // the file passed (or was mended by) the check at open
  bool rebuiltAfterSetup_ = false;        // a file that could not take the schema was mended once
  bool mendedWhileInUse_ = false;         // a file found damaged by a write was mended once
  std::atomic<bool> stopping_{false};     // stop() was called: a repair gives up
  platform::SerialQueue queue_;           // last, so it stops before the members its work uses
};

}  // namespace zq
