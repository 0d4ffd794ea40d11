#pragma once

#include <QDateTime>
#include <QWidget>

#include "platform/foundation/Scheduler.h"

namespace zq {

// A small picture of a desktop, 440 × 198: a screen with a wallpaper and a mock top panel showing
// our tray icon, three status glyphs and a clock, and an arrow pointing up at our icon. It tells
// the person where the real icon sits. The clock follows the scheduler's wall time every second.
class DesktopVisualView : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSize kSize{440, 198};
  static constexpr QPoint kArrowCentre{141, 60};
  static constexpr platform::Millis kClockInterval{1000};
  static const QString kClockFormat;  // "ddd dd MMM hh:mm AP"

  explicit DesktopVisualView(platform::Scheduler& scheduler, QWidget* parent = nullptr);
  ~DesktopVisualView() override;

  static QString formattedDate(const QDateTime& date);
  QString clockText() const { return formattedDate(currentDate_); }
  // The centre of our icon's slot in the panel, in this view's coordinates.
  static QPointF iconSlotCentre();
  QSize sizeHint() const override { return kSize; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  platform::Scheduler& scheduler_;
  platform::WorkItemRef timer_;
  QDateTime currentDate_;
};

}  // namespace zq
