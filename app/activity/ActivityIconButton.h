#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>
#include <functional>
#include <optional>

#include "app/ui/DynamicColor.h"

namespace zq {

// The 24-point symbol buttons of an entry row: a grey rounded fill that is darker (light look) or
// lighter (dark look) while hovered, selected or pressed; pressed wins over hovered, hovered over
// selected. The fill fades 0.1 s to each new state.
class ActivityIconButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kSize = 24;
  static constexpr int kSymbolPixelSize = 13;
  static constexpr qreal kCornerRadius = 5;
  static constexpr int kFadeMs = 100;

  ActivityIconButton(const QString& symbol, bool isSelected, std::optional<DynamicColor> iconColor,
                     std::function<void()> action, QWidget* parent = nullptr);

  QString symbol() const { return symbol_; }
  void setSymbol(const QString& symbol);
  bool isSelected() const { return isSelected_; }
  void setSelected(bool selected);
  bool isHovering() const { return isHovering_; }
  void setHoveringForTesting(bool hovering);

  // Grey brightness of the fill, first match: pressed, hovering, selected, idle.
  static qreal fillBrightness(bool dark, bool pressed, bool hovering, bool selected);
  QColor targetFill() const;

  QSize sizeHint() const override { return {kSize, kSize}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void refresh(bool animated);

  QString symbol_;
  bool isSelected_;
  std::optional<DynamicColor> iconColor_;
  bool isHovering_ = false;
  QColor fill_;
  QVariantAnimation fade_;
};

}  // namespace zq
