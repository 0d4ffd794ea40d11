#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace zq {

// A menu-like row: its label, an optional trailing symbol, and the shared row chrome (5 points
// above and below, 10 at the sides, a rounded hover highlight of the primary colour at 0.1 inset
// 5 points from the sides; the whole rounded row is the hit area). Clicking or the accessible
// press action calls onActivate. The accessible value is what the row says about its state.
class MenuRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kVerticalPadding = 5;
  static constexpr int kHorizontalPadding = 10;
  static constexpr int kHighlightInset = 5;
  static constexpr int kCornerRadius = 5;
  static constexpr double kHighlightOpacity = 0.1;
  static constexpr int kSymbolFrame = 16;

  MenuRow(const QString& text, QWidget* parent = nullptr);

  // A symbol at the trailing edge (a check mark, a plus), or none for an empty name.
  void setTrailingSymbol(const QString& name, int pixelSize, bool secondaryColour);
  QString trailingSymbol() const { return symbol_; }
  void setAccessibleValue(const QString& value) { accessibleValue_ = value; }
  QString accessibleValue() const { return accessibleValue_; }
  QString text() const { return text_; }
  bool isHovering() const { return hovering_; }
  void setFontPixelSize(int pixelSize);

  void activate();
  std::function<void()> onActivate;

  QSize sizeHint() const override;
  // The accessibility bridge for rows (installed once).
  static void installAccessibility();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QString text_;
  QString symbol_;
  int symbolPixelSize_ = 13;
  bool symbolSecondary_ = false;
  QString accessibleValue_;
  bool hovering_ = false;
};

}  // namespace zq
