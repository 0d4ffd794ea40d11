/*
 * The shared registry is one pointer in the process. The destructor clears it when it is this
 * registry, so shared() never returns a destroyed one.
 */
#include "app/tooltips/TooltipAnchorRegistry.h"

namespace zq {

namespace {
TooltipAnchorRegistry* sharedRegistry = nullptr;
}  // namespace

TooltipAnchorRegistry::TooltipAnchorRegistry(QObject* parent) : QObject(parent) {}

TooltipAnchorRegistry::~TooltipAnchorRegistry() {
  if (sharedRegistry == this) sharedRegistry = nullptr;
}

TooltipAnchorRegistry* TooltipAnchorRegistry::shared() { return sharedRegistry; }

void TooltipAnchorRegistry::setShared(TooltipAnchorRegistry* registry) { sharedRegistry = registry; }

void TooltipAnchorRegistry::registerAnchor(TooltipAnchorID id, QWidget* view) {
  store(id, std::make_shared<WeakViewBox>(view));
}

void TooltipAnchorRegistry::registerRectProvider(TooltipAnchorID id, RectProvider provider) {
  store(id, std::make_shared<WeakViewBox>(std::move(provider)));
}

void TooltipAnchorRegistry::store(TooltipAnchorID id, std::shared_ptr<WeakViewBox> box) {
  const auto existing = anchors_.find(id);
  // Re-registering keeps the stored frame, so a replacement stands at the old place until
  // updateFrames reports anew.
  const QRectF frame = existing != anchors_.end() ? existing->second.frame : QRectF();
  // The signal is emitted before the map changes, so a listener still reads the old entry.
  Q_EMIT anchorsWillChange(id);
  anchors_[id] = TooltipAnchorData{std::move(box), frame};
}

void TooltipAnchorRegistry::updateFrames(const TooltipAnchorFrames& frames) {
  for (const auto& [id, frame] : frames) {
    const auto entry = anchors_.find(id);
    // Unregistered identifiers and unchanged frames emit nothing.
    if (entry == anchors_.end() || entry->second.frame == frame) continue;
    Q_EMIT anchorsWillChange(id);
    entry->second.frame = frame;
  }
}

std::optional<TooltipAnchorData> TooltipAnchorRegistry::lookup(TooltipAnchorID id) const {
  const auto entry = anchors_.find(id);
  if (entry == anchors_.end()) return std::nullopt;
  // The entry is returned as a copy that shares the same view box.
  return entry->second;
}

}  // namespace zq
