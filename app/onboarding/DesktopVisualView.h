#pragma once

#include <QDateTime>
#include <QWidget>

#include "platform/foundation/Scheduler.h"

namespace zq {

// A small picture of a desktop, 440 × 198: a screen with a wallpaper and a mock panel showing our
// tray icon, three status glyphs and a clock, and an arrow pointing at our icon. The panel is drawn
// where the person's tray is, along the top or the bottom of the screen, so the picture tells where
// the real icon sits. The clock follows the scheduler's wall time every second.
class DesktopVisualView : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSize kSize{440, 198};
  static constexpr QPoint kArrowCentre{141, 60};         // under a top panel
  static constexpr QPoint kBottomArrowCentre{141, 138};  // over a bottom panel
  static constexpr platform::Millis kClockInterval{1000};
  static const QString kClockFormat;  // "ddd dd MMM hh:mm AP"

  enum class PanelEdge { top, bottom };

  explicit DesktopVisualView(platform::Scheduler& scheduler, PanelEdge edge = PanelEdge::top,
                             QWidget* parent = nullptr);
  ~DesktopVisualView() override;

  static QString formattedDate(const QDateTime& date);
  QString clockText() const { return formattedDate(currentDate_); }
  // The centre of our icon's slot in the panel, in this view's coordinates.
  static QPointF iconSlotCentre(PanelEdge edge = PanelEdge::top);
  PanelEdge panelEdge() const { return edge_; }
  QSize sizeHint() const override { return kSize; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  platform::Scheduler& scheduler_;
  PanelEdge edge_;
  platform::WorkItemRef timer_;
  QDateTime currentDate_;
};

}  // namespace zq
