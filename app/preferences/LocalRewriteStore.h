#pragma once

#include <QString>
#include <QStringList>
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

  // Creates the database's folder (errors ignored); the database is opened by the first operation.
  // The scheduler must outlive the store.
  LocalRewriteStore(platform::Scheduler& scheduler, QString dbPath,
                    platform::SerialQueue::Mode queueMode = platform::SerialQueue::Mode::Threaded);
  // Finishes the queued work, then closes the database.
  ~LocalRewriteStore();
  LocalRewriteStore(const LocalRewriteStore&) = delete;
  LocalRewriteStore& operator=(const LocalRewriteStore&) = delete;

  // The one instance at Paths::rewritesDatabase(), made on first use from Platform::current()
  // and never released.
  static LocalRewriteStore& shared();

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
  // Queue only. Opens, creates and migrates the database unless it is already open.
  bool ensureOpen();
  std::vector<ExampleCandidate> readCandidates(SQLite::Statement& statement);
  std::vector<ExampleCandidate> hostCandidates(const std::optional<QString>& hostAppId);
  std::vector<ExampleCandidate> recentCandidates(int count);
  QString buildUserExamplesJSON(std::optional<QString> hostAppId, const std::optional<QStringList>& writingTraitIDs,
                                int limit);

  platform::Scheduler& scheduler_;
  const QString dbPath_;
  std::unique_ptr<SQLite::Database> db_;  // touched on the queue only
  platform::SerialQueue queue_;           // last, so it stops before the members its work uses
};

}  // namespace zq
