#pragma once

#include <QObject>
#include <QPointer>
#include <optional>

#include "app/tooltips/TooltipAnchorID.h"

class QWidget;

namespace zq {

class TooltipAnchorRegistry;

// Watches a marked control and registers it as the anchor `id` every time it is shown, moved,
// resized, laid out or given another parent, so the registry always holds the control that stands
// for the anchor now. There is no check of the window: a control taken out of its window stays
// the anchor (reading as off screen) until another registers. Without an identifier it registers
// nothing. It registers with the given registry, else the shared one at that moment. Owned by the
// control it watches. Main thread only.
class TooltipAnchorCaptureView : public QObject {
  Q_OBJECT

 public:
  explicit TooltipAnchorCaptureView(QWidget& widget, std::optional<TooltipAnchorID> id = std::nullopt,
                                    TooltipAnchorRegistry* registry = nullptr);

  std::optional<TooltipAnchorID> id() const { return id_; }
  void setID(std::optional<TooltipAnchorID> id) { id_ = id; }
  QWidget& widget() const { return widget_; }
  // Registers the control now (what every watched event does).
  void registerNow();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& widget_;
  std::optional<TooltipAnchorID> id_;
  QPointer<TooltipAnchorRegistry> registry_;
  bool hasOwnRegistry_ = false;
};

}  // namespace zq
