#pragma once

#include <QAbstractButton>

namespace zq {

// One segment of a row of the controls card: its title on the accent colour when selected, on a
// faint fill otherwise; darker while hovered, darker still while pressed, and 98 % of its size
// while pressed.
class PolishSegmentedButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr double kRadius = 8;
  static constexpr double kPressedScale = 0.98;
  static constexpr double kTitleOpacity = 0.85;
  static constexpr double kOutlineOpacity = 0.05;

  PolishSegmentedButton(const QString& title, bool isFirst, bool isLast, QWidget* parent = nullptr);

  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  bool isFirst() const { return first_; }
  bool isLast() const { return last_; }
  // The fill of a state: the accent at 1, 0.92 hovered, 0.85 pressed when selected; the primary
  // colour at 0.05, 0.15, 0.3 otherwise (pressed wins over hovered).
  static double fillOpacity(bool selected, bool hovering, bool pressed);
  void setHoveringForTesting(bool hovering);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool first_;
  bool last_;
  bool selected_ = false;
  bool hovering_ = false;
};

}  // namespace zq
