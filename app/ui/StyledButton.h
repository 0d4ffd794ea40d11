#pragma once

#include <QAbstractButton>
#include <variant>

#include "app/ui/AnimatedValue.h"
#include "app/ui/ProminentButtonStyle.h"
#include "app/ui/SubtleButtonStyle.h"

namespace zq {

// A text button painted in one of the two shared styles. The label is 13 px, padded as the style
// says, over a rounded background; the whole rectangle is the hit area. Looks ease to each new
// state (hover 0.1 s ease-in-out; pressed and enabled 0.15 s ease-out). A trailing symbol (a
// menu chevron) can sit at the right edge, with the label at the left.
class StyledButton : public QAbstractButton {
  Q_OBJECT

 public:
  using Style = std::variant<SubtleButtonStyle, ProminentButtonStyle>;

  static constexpr int kLabelPixelSize = 13;
  static constexpr int kHoverAnimationMs = 100;
  static constexpr int kPressAnimationMs = 150;
  // Between the label and a trailing symbol.
  static constexpr int kTrailingSpacing = 4;
  static constexpr int kTrailingMinimumGap = 2;

  StyledButton(const QString& text, const Style& style, QWidget* parent = nullptr);

  const Style& buttonStyle() const { return style_; }
  void setButtonStyle(const Style& style);
  // A symbol after the label in the secondary colour, or none for an empty name.
  void setTrailingSymbol(const QString& name, int pixelSize);
  bool isHovering() const { return isHovering_; }

  // The values the button is showing or easing to.
  qreal targetBackgroundOpacity() const { return background_.target(); }
  qreal targetLabelOpacity() const { return label_.target(); }
  qreal targetButtonOpacity() const { return whole_.target(); }
  qreal targetScale() const { return scale_.target(); }

  // Sets hover and pressed as the pointer would, without animating (tests and screenshots).
  void setInteractionForTesting(bool hovering, bool pressed);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Look {
    qreal background;
    qreal label;
    qreal whole;
    qreal scale;
  };
  Look targetLook() const;
  void refreshLook(int durationMs, QEasingCurve::Type curve);
  QMarginsF padding() const;
  qreal cornerRadius() const;

  Style style_;
  QString trailingSymbol_;
  int trailingPixelSize_ = 0;
  bool isHovering_ = false;
  bool pressedForTesting_ = false;
  AnimatedValue background_;
  AnimatedValue label_;
  AnimatedValue whole_;
  AnimatedValue scale_;
};

}  // namespace zq
