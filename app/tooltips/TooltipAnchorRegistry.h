#pragma once

#include <QObject>
#include <QRectF>
#include <QWidget>
#include <map>
#include <optional>

#include "app/tooltips/TooltipAnchorData.h"
#include "app/tooltips/TooltipAnchorID.h"
#include "app/tooltips/TooltipAnchorTarget.h"

namespace zq {

// Frames reported for marked controls, by identifier (see TooltipAnchorPreferenceKey).
using TooltipAnchorFrames = std::map<TooltipAnchorID, QRectF>;

// Maps each guided-tooltip anchor to what currently stands for it and to its last reported
// frame. An identifier has no entry until something registers for it; entries are never removed.
// `anchorsWillChange` is emitted before every change: each registration is one (registrations do
// not compare), each changed frame is one. The application makes one and shares it (the anchor
// modifiers reach it there). Main thread only.
class TooltipAnchorRegistry : public QObject {
  Q_OBJECT

 public:
  using RectProvider = TooltipAnchorTarget::RectProvider;

  explicit TooltipAnchorRegistry(QObject* parent = nullptr);
  ~TooltipAnchorRegistry() override;

  // The one the anchor modifiers use; none until the application (or a test) sets one.
  static TooltipAnchorRegistry* shared();
  static void setShared(TooltipAnchorRegistry* registry);

  // Makes `view` the anchor of `id` (the latest registration wins), keeping the known frame.
  void registerAnchor(TooltipAnchorID id, QWidget* view);
  // The same for an anchor that is no widget: `provider` answers its rectangle in global
  // coordinates (top-left origin) while it is on screen, nothing otherwise.
  void registerRectProvider(TooltipAnchorID id, RectProvider provider);
  // Stores the frames that differ from the known ones; identifiers nobody registered are skipped.
  void updateFrames(const TooltipAnchorFrames& frames);

  // The entry of `id`, if anything ever registered for it.
  std::optional<TooltipAnchorData> lookup(TooltipAnchorID id) const;
  const std::map<TooltipAnchorID, TooltipAnchorData>& anchors() const { return anchors_; }

 Q_SIGNALS:
  void anchorsWillChange(zq::TooltipAnchorID id);

 private:
  void store(TooltipAnchorID id, std::shared_ptr<WeakViewBox> box);

  std::map<TooltipAnchorID, TooltipAnchorData> anchors_;
};

}  // namespace zq
