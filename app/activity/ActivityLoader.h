#pragma once

#include <QHash>
#include <QList>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/activity/ActivityItem.h"
#include "app/activity/ActivityModel.h"
#include "app/activity/DiscoveryLaunchTile.h"
#include "platform/desktop/DesktopEntries.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/SerialQueue.h"

namespace zq {

class LocalRewriteStore;

// What one reload produced, applied on the main thread as a whole.
struct LoadedActivity {
  QList<ActivityItem> items;
  // Every installed entry the run read, for the launch buttons.
  QHash<QString, InstalledApp> installed;
};

// The activity window's reload: discovery and the catalogue filter on a worker, one page of the
// newest rows from the history store, the diffs and the build back on the worker, and the result
// applied on the main queue. Reloads are neither cancelled nor merged; they run one after another
// on the worker, so results arrive in fetch order, and one is never applied over a result fetched
// after it.
class ActivityLoader {
 public:
  static constexpr int kFetchLimit = 200;
  static constexpr const char* kWorkerLabel = "com.zenquill.activityLoader";

  struct Services {
    platform::Scheduler* scheduler = nullptr;
    LocalRewriteStore* store = nullptr;
    // A fresh index of the installed applications, made and read on the worker.
    std::function<std::unique_ptr<platform::DesktopEntries>()> makeDesktopEntries;
    // Any thread.
    ActivityModel::Section catalogueSection;
    // Any thread; draws an entry's Icon into a square image, null when there is none.
    ActivityModel::DrawIcon drawIcon;
    platform::SerialQueue::Mode workerMode = platform::SerialQueue::Mode::Threaded;
  };
  using Apply = std::function<void(LoadedActivity)>;

  ActivityLoader(Services services, Apply apply);
  // Waits for the worker; results still on their way are dropped.
  ~ActivityLoader();
  ActivityLoader(const ActivityLoader&) = delete;
  ActivityLoader& operator=(const ActivityLoader&) = delete;

  // Main thread. Starts one reload.
  void reload();
  // Blocks until the worker has run what was queued so far (tests and benchmarks).
  void waitForWorker() { worker_.waitUntilIdle(); }

  int reloadsStarted() const { return started_; }
  int reloadsApplied() const { return applied_; }

 private:
  struct Shared;
  void fetched(uint64_t sequence, std::vector<LocalRewriteEntry> rows, DiscoveryResult discovery);

  Services services_;
  Apply apply_;
  std::shared_ptr<Shared> shared_;
  int started_ = 0;
  int applied_ = 0;
  uint64_t lastFetchIssued_ = 0;  // worker only
  uint64_t lastApplied_ = 0;      // main only
  platform::SerialQueue worker_;  // last: stops before the members its work uses
};

}  // namespace zq
