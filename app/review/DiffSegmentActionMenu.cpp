/*
 * Builds the floating panel shown under a clicked added piece: a translucent rounded panel painted
 * with a glass effect, holding one hoverable card button with an "Original" heading and the
 * replaced text, cut to at most kMaxLines wrapped rows. Clicking anywhere on the card runs the
 * revert callback, because the labels let mouse events pass through to the card. The body text is
 * cut once, in the constructor, and is not changed afterwards.
 */
#include "app/review/DiffSegmentActionMenu.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

#include "app/review/DiffSegmentView.h"
#include "app/ui/GlassEffectView.h"
#include "app/ui/SystemColors.h"
#include "app/ui/SystemFont.h"

namespace zq {

namespace {

// The card: a rounded button whose fill brightens while hovered.
class OriginalCard : public QAbstractButton {
 public:
  // WA_Hover makes the card repaint when the mouse enters or leaves, so underMouse() in paintEvent
  // picks the brighter fill at once.
  explicit OriginalCard(QWidget* parent) : QAbstractButton(parent) { setAttribute(Qt::WA_Hover); }
  // QAbstractButton has no size hint of its own, so the card reports the hint of the column layout
  // that the menu's constructor installs on it.
  QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Inset by half a pixel so the one-pixel border falls on pixel centres and is not clipped at
    // the edges.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    shape.addRoundedRect(frame, DiffSegmentActionMenu::kCardCornerRadius, DiffSegmentActionMenu::kCardCornerRadius);
    const qreal fill =
        underMouse() ? DiffSegmentActionMenu::kHoverFillOpacity : DiffSegmentActionMenu::kIdleFillOpacity;
    painter.fillPath(shape, SystemColors::primary().withOpacity(fill).resolve(palette()));
    painter.setPen(
        QPen(SystemColors::primary().withOpacity(DiffSegmentActionMenu::kCardBorderOpacity).resolve(palette()), 1));
    painter.drawPath(shape);
  }
};

// The first `maxLines` lines of `text` wrapped at `width`.
QString firstLines(const QString& text, const QFont& font, qreal width, int maxLines) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  int end = static_cast<int>(text.size());
  // Creates lines until the layout runs out of text. When the index reaches maxLines, the start of
  // that extra line is where the text is cut. Example: text that wraps to 20 rows with maxLines 16
  // is cut at the first character of row 17. Text of 16 rows or fewer keeps its full length.
  for (int n = 0;; ++n) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    if (n == maxLines) {
      end = line.textStart();
      break;
    }
  }
  layout.endLayout();
  return text.left(end);
}

}  // namespace

QString DiffSegmentActionMenu::shownText(const QString& originalText) {
  // A blank original means the added piece replaced nothing, so the word "none" is shown instead
  // of an empty card.
  return DiffSegmentView::isBlank(originalText) ? QStringLiteral("none") : originalText;
}

DiffSegmentActionMenu::DiffSegmentActionMenu(const QString& originalText, std::function<void()> onReplaceWithOriginal,
                                             QWidget* parent)
    : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedWidth(kPanelWidth);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);
  card_ = new OriginalCard(this);
  // The callback is captured by value, and an empty one turns the click into a no-op.
  connect(card_, &QAbstractButton::clicked, this, [onReplaceWithOriginal] {
    if (onReplaceWithOriginal) onReplaceWithOriginal();
  });
  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(12, 10, 12, 10);
  column->setSpacing(4);
  heading_ = new QLabel(tr("Original"), card_);
  heading_->setFont(SystemFont::ofSize(11, QFont::DemiBold));
  QPalette secondary = heading_->palette();
  secondary.setColor(QPalette::WindowText, SystemColors::secondary().resolve(palette()));
  heading_->setPalette(secondary);
  body_ = new QLabel(card_);
  body_->setFont(SystemFont::ofSize(12));
  body_->setWordWrap(true);
  body_->setTextFormat(Qt::PlainText);
  body_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The panel width less the outer margins (4 on each side) and the card margins (12 on each
  // side): 280 - 8 - 24 = 248, the width the body wraps at.
  const qreal textWidth = kPanelWidth - 8 - 24;
  body_->setText(firstLines(shownText(originalText), body_->font(), textWidth, kMaxLines));
  // Both labels ignore the mouse, so presses and hover land on the card beneath them and the whole
  // card stays clickable.
  for (QLabel* label : {heading_, body_}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
  column->addWidget(heading_);
  column->addWidget(body_);
  outer->addWidget(card_);
  adjustSize();
}

QString DiffSegmentActionMenu::heading() const { return heading_->text(); }
QString DiffSegmentActionMenu::bodyText() const { return body_->text(); }

int DiffSegmentActionMenu::bodyLineCount() const {
  const QFontMetricsF metrics(body_->font());
  // Rows taken by the body: its height at its width divided by the font's line spacing, rounded.
  // Before the label has been given a width, 248 is used, the same wrap width the constructor cuts
  // at.
  return static_cast<int>(
      std::lround(body_->heightForWidth(body_->width() > 0 ? body_->width() : 248) / metrics.lineSpacing()));
}

void DiffSegmentActionMenu::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kPanelCornerRadius, kPanelCornerRadius);
  // The glass fill goes first and the thin white border is stroked over it, along the same
  // half-pixel inset shape.
  GlassEffectView::paint(painter, shape, GlassEffectStyle::standardWindow, palette());
  painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, kPanelBorderOpacity), 1));
  painter.drawPath(shape);
}

}  // namespace zq
