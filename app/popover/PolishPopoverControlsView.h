#pragma once

#include <QList>
#include <QWidget>
#include <functional>

#include "app/popover/PolishPopoverFrequency.h"
#include "app/popover/PolishPopoverPrimaryButtonStyle.h"
#include "app/popover/PolishPopoverSnoozeOption.h"

namespace zq::platform {
class Preferences;
class Scheduler;
}  // namespace zq::platform

namespace zq {

class PolishSegmentedButton;

// The controls card beside the polish bar: three rows of segments for the snooze length, the
// frequency and the button style. It writes the settings itself and redraws whenever they change,
// whoever changed them; its owner hears of each change through the callbacks. A frequency or
// style that really changes, or any snooze, closes the card.
class PolishPopoverControlsView : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void(PolishPopoverFrequency)> onFrequencyOptionPressed;
    std::function<void(PolishPopoverFrequency)> onFrequencyChange;
    std::function<void(PolishPopoverSnoozeOption)> onSnoozeChange;
    std::function<void(PolishPopoverPrimaryButtonStyle)> onButtonStyleChange;
    std::function<void()> onDismiss;
  };
  static constexpr int kInset = 10;
  static constexpr int kSectionSpacing = 12;
  static constexpr int kHeadingSpacing = 6;
  static constexpr int kHeadingHeight = 16;
  static constexpr int kRowHeight = 24;
  static constexpr int kSegmentGap = 1;
  static constexpr double kHeadingOpacity = 0.85;
  static const QStringList kHeadings;

  PolishPopoverControlsView(platform::Preferences& preferences, platform::Scheduler& scheduler, Actions actions,
                            QWidget* parent = nullptr);

  // Stops following the settings and calling the owner (the card is closing).
  void stopObserving();

  const QList<PolishSegmentedButton*>& snoozeSegments() const { return snooze_; }
  const QList<PolishSegmentedButton*>& frequencySegments() const { return frequency_; }
  const QList<PolishSegmentedButton*>& styleSegments() const { return style_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<PolishSegmentedButton*> makeRow(const QStringList& titles, const QStringList& accessibleNames, int row);
  void preferenceChanged(const QString& key);
  void refreshSelection();
  QString storedFrequency() const;
  QString storedButtonStyle() const;

  platform::Preferences& preferences_;
  platform::Scheduler& scheduler_;
  Actions actions_;
  QList<PolishSegmentedButton*> snooze_;
  QList<PolishSegmentedButton*> frequency_;
  QList<PolishSegmentedButton*> style_;
  // The stored strings as last seen, so only a real change calls the owner.
  QString lastFrequency_;
  QString lastButtonStyle_;
};

}  // namespace zq
