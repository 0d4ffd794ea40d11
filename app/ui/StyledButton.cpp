/*
 * Paints a text button in one of two styles held in a std::variant: SubtleButtonStyle or
 * ProminentButtonStyle. Four AnimatedValues track background opacity, label opacity, whole-button
 * opacity and scale, and each calls update on every step. refreshLook takes a Look from targetLook
 * and either jumps or eases all four values. Press, release, hover and enable changes ease;
 * construction, style changes and the testing hook jump. sizeHint and paintEvent both lay out the
 * text, an optional trailing symbol and the style's padding.
 */
#include "app/ui/StyledButton.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cmath>

#include "app/ui/SymbolImage.h"
#include "app/ui/SystemColors.h"
#include "app/ui/SystemFont.h"

namespace zq {
namespace {
// Overloaded merges lambdas into one visitor, giving each variant alternative its own branch. The
// deduction guide lets it be built straight from the lambdas.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;
}  // namespace

StyledButton::StyledButton(const QString& text, const Style& style, QWidget* parent)
    : QAbstractButton(parent),
      style_(style),
      background_(
          0, [this] { update(); }, this),
      label_(
          1, [this] { update(); }, this),
      whole_(
          1, [this] { update(); }, this),
      scale_(
          1, [this] { update(); }, this) {
  setText(text);
  setFont(SystemFont::ofSize(kLabelPixelSize));
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Both signals recompute the look from isDown() rather than assuming a direction.
  connect(this, &QAbstractButton::pressed, this, [this] { refreshLook(kPressAnimationMs, QEasingCurve::OutQuad); });
  connect(this, &QAbstractButton::released, this, [this] { refreshLook(kPressAnimationMs, QEasingCurve::OutQuad); });
  // Jumping sets the real initial look before the first paint, since the members start at fixed
  // values such as a background of 0.
  refreshLook(0, QEasingCurve::Linear);
}

// A new style may change both targets and padding. updateGeometry makes layouts query sizeHint
// again.
void StyledButton::setButtonStyle(const Style& style) {
  style_ = style;
  updateGeometry();
  refreshLook(0, QEasingCurve::Linear);
  update();
}

void StyledButton::setTrailingSymbol(const QString& name, int pixelSize) {
  trailingSymbol_ = name;
  trailingPixelSize_ = pixelSize;
  updateGeometry();
  update();
}

void StyledButton::setInteractionForTesting(bool hovering, bool pressed) {
  isHovering_ = hovering;
  // targetLook ORs this flag with isDown(), which forces the pressed look without a real press.
  pressedForTesting_ = pressed;
  refreshLook(0, QEasingCurve::Linear);
}

StyledButton::Look StyledButton::targetLook() const {
  const bool enabled = isEnabled();
  const bool pressed = isDown() || pressedForTesting_;
  // Subtle buttons fade as a whole when disabled and never scale. Prominent buttons keep whole at
  // 1 and shrink only when pressed.
  return std::visit(Overloaded{[&](const SubtleButtonStyle& s) {
                                 return Look{s.backgroundOpacity(enabled, pressed, isHovering_),
                                             SubtleButtonStyle::labelOpacity(enabled),
                                             SubtleButtonStyle::buttonOpacity(enabled), 1.0};
                               },
                               [&](const ProminentButtonStyle&) {
                                 return Look{ProminentButtonStyle::backgroundOpacity(enabled, pressed, isHovering_),
                                             ProminentButtonStyle::labelOpacity(enabled), 1.0,
                                             ProminentButtonStyle::scale(enabled, pressed)};
                               }},
                    style_);
}

void StyledButton::refreshLook(int durationMs, QEasingCurve::Type curve) {
  const Look look = targetLook();
  // jumpTo is used instead of animateTo with 0 because animateTo returns early when the target is
  // unchanged, leaving any running animation in place. jumpTo always stops it.
  if (durationMs <= 0) {
    background_.jumpTo(look.background);
    label_.jumpTo(look.label);
    whole_.jumpTo(look.whole);
    scale_.jumpTo(look.scale);
  } else {
    background_.animateTo(look.background, durationMs, curve);
    label_.animateTo(look.label, durationMs, curve);
    whole_.animateTo(look.whole, durationMs, curve);
    scale_.animateTo(look.scale, durationMs, curve);
  }
}

QMarginsF StyledButton::padding() const {
  return std::visit(
      Overloaded{[](const SubtleButtonStyle& s) {
                   return QMarginsF(s.horizontalPadding, s.verticalPadding, s.horizontalPadding, s.verticalPadding);
                 },
                 [](const ProminentButtonStyle&) {
                   return QMarginsF(ProminentButtonStyle::kHorizontalPadding, ProminentButtonStyle::kVerticalPadding,
                                    ProminentButtonStyle::kHorizontalPadding, ProminentButtonStyle::kVerticalPadding);
                 }},
      style_);
}

qreal StyledButton::cornerRadius() const {
  return std::visit(Overloaded{[](const SubtleButtonStyle& s) { return s.cornerRadius; },
                               [](const ProminentButtonStyle& s) { return s.cornerRadius; }},
                    style_);
}

QSize StyledButton::sizeHint() const {
  const QFontMetricsF metrics(font());
  // Rounded up, so the label never has to be shortened at its own size.
  qreal width = std::ceil(metrics.horizontalAdvance(text()));
  qreal height = metrics.height();
  if (!trailingSymbol_.isEmpty()) {
    // A trailing symbol adds spacing, the minimum gap, spacing again and the symbol's width, and
    // the height grows to fit the symbol. For example, with a prominent style, no symbol, an
    // advance of 50.3 and a height of 16, the hint is (51 + 32, 16 + 8) = (83, 24).
    width += kTrailingSpacing + kTrailingMinimumGap + kTrailingSpacing + trailingPixelSize_;
    height = std::max<qreal>(height, trailingPixelSize_);
  }
  const QMarginsF pad = padding();
  return QSize(qCeil(width + pad.left() + pad.right()), qCeil(height + pad.top() + pad.bottom()));
}

// The minimum equals the hint, so together with the Fixed policy a layout never squeezes the
// label.
QSize StyledButton::minimumSizeHint() const { return sizeHint(); }

void StyledButton::enterEvent(QEnterEvent* event) {
  isHovering_ = true;
  refreshLook(kHoverAnimationMs, QEasingCurve::InOutQuad);
  QAbstractButton::enterEvent(event);
}

void StyledButton::leaveEvent(QEvent* event) {
  isHovering_ = false;
  refreshLook(kHoverAnimationMs, QEasingCurve::InOutQuad);
  QAbstractButton::leaveEvent(event);
}

void StyledButton::changeEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::EnabledChange:
      // Enabling and disabling ease with the press timing, not the hover timing.
      refreshLook(kPressAnimationMs, QEasingCurve::OutQuad);
      break;
    case QEvent::FontChange:
      updateGeometry();
      break;
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
      update();
      break;
    default:
      break;
  }
  QAbstractButton::changeEvent(event);
}

void StyledButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette& colours = palette();
  const QRectF bounds(rect());
  // The opacity set here dims everything drawn after it: fill, symbol and label.
  painter.setOpacity(whole_.value());
  const qreal scale = scale_.value();
  // Scales about the centre by translating to it, scaling, then translating back. For example, a
  // scale of 0.98 shrinks a 100-pixel-wide button by 1 pixel on each side.
  if (scale != 1.0) {
    painter.translate(bounds.center());
    painter.scale(scale, scale);
    painter.translate(-bounds.center());
  }

  const bool prominent = std::holds_alternative<ProminentButtonStyle>(style_);
  // Subtle buttons fill with the primary colour at the animated opacity; prominent buttons use
  // their own backgroundColor.
  const DynamicColor fill =
      prominent ? std::get<ProminentButtonStyle>(style_).backgroundColor : SystemColors::primary();
  QPainterPath shape;
  shape.addRoundedRect(bounds, cornerRadius(), cornerRadius());
  painter.fillPath(shape, fill.withOpacity(background_.value()).resolve(colours));

  // Prominent labels are white; subtle labels are primary-coloured. The trailing symbol below
  // always uses the secondary colour.
  const DynamicColor ink = prominent ? DynamicColor(QColor(Qt::white)) : SystemColors::primary();
  const QRectF content = bounds.marginsRemoved(padding());
  QRectF textArea = content;
  if (!trailingSymbol_.isEmpty()) {
    const QPixmap image = symbolImage(trailingSymbol_, trailingPixelSize_, SystemColors::secondary().resolve(colours),
                                      devicePixelRatioF());
    // The symbol is right-aligned inside the padded content and centred vertically. The text area
    // then stops before it by the spacing plus the minimum gap.
    const QPointF origin(content.right() - trailingPixelSize_, content.center().y() - trailingPixelSize_ / 2.0);
    if (!image.isNull()) painter.drawPixmap(origin, image);
    textArea.setRight(origin.x() - kTrailingSpacing - kTrailingMinimumGap);
  }
  painter.setPen(ink.withOpacity(label_.value()).resolve(colours));
  painter.setFont(font());
  const QFontMetricsF metrics(font(), painter.device());
  // The one-pixel slack keeps text that sizeHint already fit from being elided because the
  // painter's metrics measure slightly wider.
  const QString shown = metrics.horizontalAdvance(text()) <= textArea.width() + 1
                            ? text()
                            : metrics.elidedText(text(), Qt::ElideRight, textArea.width());
  // Text alone is centred. With a trailing symbol it starts at the left, so any extra width widens
  // the gap before the symbol.
  const Qt::Alignment alignment = Qt::AlignVCenter | (trailingSymbol_.isEmpty() ? Qt::AlignHCenter : Qt::AlignLeft);
  painter.drawText(textArea, alignment, shown);
}

}  // namespace zq
