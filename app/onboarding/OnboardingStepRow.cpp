/*
 * Draws one numbered walkthrough row: a badge, a wrapping plain-text line and, when a shortcut is
 * given, a row of key-cap chips. Each setter stores its value and calls refresh, which restyles
 * the badge, the text and the caps from active_ and pressedKeys_. A palette change reruns refresh
 * so that the resolved colours follow the theme. Chips paint only the fill and label colours they
 * are handed, and each carries a lit flag that refresh sets and litCaps reads back.
 */
#include "app/onboarding/OnboardingStepRow.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/ui/SystemColors.h"
#include "app/ui/SystemFont.h"

namespace zq {
namespace {

// A small rounded square (or wider rectangle) with a centred label: the number badge and the
// key caps. It only paints what it is told.
class Chip final : public QWidget {
 public:
  Chip(const QString& label, int width, QWidget* parent) : QWidget(parent), label_(label) {
    // Every chip is kCapSide high whatever its width, so the badge and the caps share one height.
    setFixedSize(width, OnboardingStepRow::kCapSide);
    setFont(SystemFont::ofSize(OnboardingStepRow::kTextPixelSize));
  }
  void setLook(std::optional<DynamicColor> fill, DynamicColor labelColour) {
    fill_ = std::move(fill);
    labelColour_ = std::move(labelColour);
    update();
  }
  bool isLit() const { return lit_; }
  void setLit(bool lit) { lit_ = lit; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A chip with no fill draws only its label; this is how the inactive badge looks.
    if (fill_) {
      QPainterPath shape;
      shape.addRoundedRect(QRectF(rect()), OnboardingStepRow::kCornerRadius, OnboardingStepRow::kCornerRadius);
      // Colours are resolved at paint time against the chip's current palette.
      painter.fillPath(shape, fill_->resolve(palette()));
    }
    painter.setPen(labelColour_.resolve(palette()));
    painter.drawText(rect(), Qt::AlignCenter, label_);
  }

 private:
  QString label_;
  std::optional<DynamicColor> fill_;
  DynamicColor labelColour_;
  bool lit_ = false;
};

// The width is the label's advance plus padding on both sides, but never below kCapSide: a label
// 30 pixels wide gives 36, and one 6 wide stays at 16.
int capWidth(const QString& label) {
  const QFontMetrics metrics(SystemFont::ofSize(OnboardingStepRow::kTextPixelSize));
  return std::max(OnboardingStepRow::kCapSide,
                  metrics.horizontalAdvance(label) + 2 * OnboardingStepRow::kCapLabelPadding);
}

}  // namespace

OnboardingStepRow::OnboardingStepRow(int number, const QString& text, std::optional<QStringList> shortcut,
                                     QWidget* parent)
    : QWidget(parent), number_(number), shortcut_(std::move(shortcut)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kSpacing);
  // The badge is a chip too. It holds the text from numberText and stays at the top of the row
  // when the text wraps.
  badge_ = new Chip(numberText(), kBadgeSide, this);
  row->addWidget(badge_, 0, Qt::AlignTop);

  auto* column = new QVBoxLayout;
  column->setSpacing(kSpacing);
  text_ = new QLabel(text, this);
  text_->setFont(SystemFont::ofSize(kTextPixelSize));
  text_->setWordWrap(true);
  text_->setTextFormat(Qt::PlainText);
  column->addWidget(text_);
  // Key caps exist only when a shortcut was given, and hasKeyCaps tells this by whether keyCaps_
  // is set.
  if (shortcut_) {
    keyCaps_ = new QWidget(this);
    auto* caps = new QHBoxLayout(keyCaps_);
    caps->setContentsMargins(0, 0, 0, 0);
    caps->setSpacing(kCapSpacing);
    // caps_ follows the shortcut's order, so index i of caps_ and of capLabels name the same key;
    // refresh relies on this.
    for (const QString& label : *shortcut_) {
      auto* cap = new Chip(label, capWidth(label), keyCaps_);
      caps_ << cap;
      caps->addWidget(cap, 0, Qt::AlignVCenter);
    }
    // The stretch keeps the caps packed at the left.
    caps->addStretch(1);
    column->addWidget(keyCaps_);
  }
  row->addLayout(column, 1);
  // Gives the first styling before any setter runs: inactive, with nothing pressed.
  refresh();
}

QString OnboardingStepRow::numberText() const {
  //: The number of a walkthrough step, from the "%lld" format.
  return tr("%lld").replace(QStringLiteral("%lld"), QString::number(qlonglong(number_)));
}

void OnboardingStepRow::setActive(bool active) {
  active_ = active;
  refresh();
}

void OnboardingStepRow::setPressedKeys(const QSet<QString>& keys) {
  pressedKeys_ = keys;
  refresh();
}

QStringList OnboardingStepRow::capLabels() const { return shortcut_.value_or(QStringList{}); }

QList<bool> OnboardingStepRow::litCaps() const {
  QList<bool> lit;
  // Every entry of caps_ is a Chip made in the constructor.
  for (QWidget* cap : caps_) lit << static_cast<Chip*>(cap)->isLit();
  return lit;
}

QList<QRect> OnboardingStepRow::capGeometries() const {
  QList<QRect> frames;
  // The caps sit inside keyCaps_, so mapTo converts each cap's top-left corner into row
  // coordinates.
  for (QWidget* cap : caps_) frames << QRect(cap->mapTo(this, QPoint(0, 0)), cap->size());
  return frames;
}

void OnboardingStepRow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The faded text colour is resolved against the palette: follow a theme switch.
  if (event->type() == QEvent::PaletteChange) refresh();
}

void OnboardingStepRow::refresh() {
  const DynamicColor primary = SystemColors::primary();
  // Active badge: accent fill with a white number. Inactive badge: no fill, with the number at 25%
  // of the primary colour.
  static_cast<Chip*>(badge_)->setLook(active_ ? std::optional(SystemColors::accent()) : std::nullopt,
                                      active_ ? DynamicColor(Qt::white) : primary.withOpacity(0.25));
  QPalette colours = text_->palette();
  // The text is 85% opaque when active and 25% when not. The colour is resolved right here, which
  // is why a palette change must call refresh again.
  colours.setColor(QPalette::WindowText, primary.withOpacity(active_ ? 0.85 : 0.25).resolve(palette()));
  text_->setPalette(colours);

  const QStringList labels = capLabels();
  for (qsizetype i = 0; i < caps_.size(); ++i) {
    auto* cap = static_cast<Chip*>(caps_[i]);
    // A cap lights only when the row is active and its exact label is held: with Shift and X held,
    // the caps Super, Shift, X light Shift and X.
    const bool lit = active_ && pressedKeys_.contains(labels[i]);
    cap->setLit(lit);
    if (lit)
      cap->setLook(SystemColors::accent(), DynamicColor(Qt::white));
    else
      cap->setLook(primary.withOpacity(0.08), primary.withOpacity(active_ ? 0.85 : 0.25));
  }
}

}  // namespace zq
