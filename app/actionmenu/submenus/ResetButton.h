#pragma once

#include <QAbstractButton>

namespace zq {

// The small icon button of a submenu header ("xmark"): primary while hovered, secondary
// otherwise, over a rounded fill of the primary colour (0.2 pressed, 0.12 hovered), a little
// smaller while pressed.
class ResetButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kFrame = 16;
  static constexpr int kSymbolPixelSize = 11;
  static constexpr int kCornerRadius = 5;
  static constexpr double kPressedFill = 0.2;
  static constexpr double kHoverFill = 0.12;
  static constexpr double kPressedScale = 0.95;

  explicit ResetButton(const QString& symbol, QWidget* parent = nullptr);
  QSize sizeHint() const override { return QSize(kFrame, kFrame); }
  bool isHovering() const { return hovering_; }
  // The fill opacity of the background for a state.
  static double fillOpacity(bool pressed, bool hovering);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QString symbol_;
  bool hovering_ = false;
};

}  // namespace zq
