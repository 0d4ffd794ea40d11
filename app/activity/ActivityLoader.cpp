/*
 * Runs each reload as worker and main-queue hops: discovery and catalogue filtering on the worker,
 * the store fetch answered on the main queue, the item build back on the worker, and apply on the
 * main queue. Callbacks hold only a weak pointer to Shared, whose atomic loader pointer the
 * destructor clears, so work that finishes after the loader is gone does nothing. Each fetch takes
 * a sequence number on the worker, and the main queue drops any result not newer than the last one
 * applied.
 */
#include "app/activity/ActivityLoader.h"

#include <atomic>

#include "app/activity/InstalledAppDiscovery.h"
#include "app/preferences/LocalRewriteStore.h"

namespace zq {

// Lets work that outlives the loader find out that it is gone.
struct ActivityLoader::Shared {
  std::atomic<ActivityLoader*> loader;
};

ActivityLoader::ActivityLoader(Services services, Apply apply)
    : services_(std::move(services)),
      apply_(std::move(apply)),
      shared_(std::make_shared<Shared>()),
      worker_(QString::fromLatin1(kWorkerLabel), services_.workerMode) {
  // Set once the loader exists and cleared first in the destructor, before the worker is stopped.
  shared_->loader = this;
}

ActivityLoader::~ActivityLoader() {
  shared_->loader = nullptr;
  worker_.stop();
}

void ActivityLoader::reload() {
  ++started_;
  std::weak_ptr<Shared> weak = shared_;
  // Capturing this is bounded by the destructor stopping the worker before the members go;
  // lastFetchIssued_ is touched only here on the worker.
  worker_.async([this, weak] {
    DiscoveryResult discovery;
    if (services_.makeDesktopEntries) {
      const std::unique_ptr<platform::DesktopEntries> entries = services_.makeDesktopEntries();
      const ActivityModel::Section section = services_.catalogueSection;
      discovery = InstalledAppDiscovery::discover(
          *entries, services_.drawIcon, [&section](const QString& id) { return section && section(id).has_value(); });
    }
    discovery.tiles = ActivityModel::keepCatalogueTiles(discovery.tiles, services_.catalogueSection);
    // Numbered after discovery on the serial worker, so sequence numbers follow worker order.
    const uint64_t sequence = ++lastFetchIssued_;
    if (!services_.store) {
      // Without a store, an empty row set still goes through the main queue, so the rest of the
      // path matches the store case.
      services_.scheduler->async([weak, sequence, discovery = std::move(discovery)]() mutable {
        if (auto shared = weak.lock(); shared && shared->loader)
          shared->loader.load()->fetched(sequence, {}, std::move(discovery));
      });
      return;
    }
    // The store answers on the main queue, in the order its fetches were queued.
    services_.store->fetchEntries(
        kFetchLimit, [weak, sequence, discovery = std::move(discovery)](std::vector<LocalRewriteEntry> rows) mutable {
          if (auto shared = weak.lock(); shared && shared->loader) {
            shared->loader.load()->fetched(sequence, std::move(rows), std::move(discovery));
          }
        });
  });
}

void ActivityLoader::fetched(uint64_t sequence, std::vector<LocalRewriteEntry> rows, DiscoveryResult discovery) {
  std::weak_ptr<Shared> weak = shared_;
  worker_.async([this, weak, sequence, rows = std::move(rows), discovery = std::move(discovery)]() mutable {
    LoadedActivity loaded;
    loaded.items = ActivityModel::buildActivityItems(rows, discovery.tiles, discovery.installed, services_.drawIcon);
    loaded.installed = std::move(discovery.installed);
    services_.scheduler->async([weak, sequence, loaded = std::move(loaded)]() mutable {
      auto shared = weak.lock();
      if (!shared || !shared->loader) return;
      ActivityLoader& self = *shared->loader.load();
      // A result whose sequence is not above the last applied one is dropped; e.g. with 3 applied,
      // a later-arriving 2 is ignored.
      if (sequence <= self.lastApplied_) return;
      self.lastApplied_ = sequence;
      ++self.applied_;
      // The result counts as applied even when no apply callback was given.
      if (self.apply_) self.apply_(std::move(loaded));
    });
  });
}

}  // namespace zq
