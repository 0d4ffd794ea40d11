#pragma once

#include <QAbstractButton>
#include <functional>

#include "app/ui/AnimatedValue.h"
#include "app/ui/DynamicColor.h"

namespace zq {

// A square button showing one symbol, used in window title rows (like, copy, close…). The whole
// `size` × `size` frame is the hit area. A disabled button dims its symbol, shows no background
// and never runs its action; an active one (toggled on) keeps a tinted background.
class IconButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kSymbolPixelSize = 13;
  static constexpr qreal kCornerRadius = 5;
  static constexpr int kHoverAnimationMs = 100;

  IconButton(const QString& symbol, bool isDisabled, bool isActive, const DynamicColor& foregroundColor, int size,
             std::function<void()> action, QWidget* parent = nullptr);

  QString symbol() const { return symbol_; }
  void setSymbol(const QString& symbol);
  bool isDisabled() const { return isDisabled_; }
  void setIsDisabled(bool isDisabled);
  bool isActive() const { return isActive_; }
  void setActive(bool isActive);
  DynamicColor foregroundColor() const { return foregroundColor_; }
  void setForegroundColor(const DynamicColor& colour);
  int buttonSize() const { return size_; }
  void setButtonSize(int size);
  void setAction(std::function<void()> action) { action_ = std::move(action); }
  bool isHovering() const { return isHovering_; }

  // Opacity of the primary colour behind the symbol.
  static qreal backgroundOpacity(bool isDisabled, bool isActive, bool isHovering);
  // Opacity of `foregroundColor` on the symbol.
  static qreal iconOpacity(bool isDisabled);

  // The background opacity the button is showing or easing to.
  qreal targetBackgroundOpacity() const { return background_.target(); }
  // Sets the hover state as the pointer would, without animating (tests and screenshots).
  void setHoveringForTesting(bool hovering);

  QSize sizeHint() const override { return {size_, size_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void setHovering(bool hovering, bool animated);
  void refreshBackground(bool animated);

  QString symbol_;
  bool isDisabled_;
  bool isActive_;
  DynamicColor foregroundColor_;
  int size_;
  std::function<void()> action_;
  bool isHovering_ = false;
  AnimatedValue background_;
};

}  // namespace zq
