/*
 * Builds the status notice as two stacked forms inside one padded, rounded box and shows exactly
 * one of them. show picks the offline form for the offline kind. For any other kind it fills the
 * status form's icon and message, keeping the symbol for shownSymbol. The box paints its own fill
 * and border, and the try-again link receives the caller's callback.
 */
#include "app/review/ReviewStatusBox.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/review/OfflineTryAgainButton.h"
#include "app/ui/SymbolImage.h"
#include "app/ui/SystemFont.h"
#include "app/ui/ThemeColors.h"

namespace zq {

const QString ReviewStatusBox::kOfflineHeading = QStringLiteral("You\u2019re offline");
const QString ReviewStatusBox::kOfflineText = QStringLiteral("Check your connection to polish your writing.");

namespace {
// Only the window-text role of the label's own palette is changed, with the colour resolved
// against the box's palette.
void paintText(QLabel* label, const DynamicColor& colour, const QPalette& base) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour.resolve(base));
  label->setPalette(palette);
}
}  // namespace

QString ReviewStatusBox::symbolFor(std::optional<RewriteFailureKind> kind) {
  // No kind and serviceUnavailable both get the triangle; other leaves the switch and gets the
  // circle.
  if (!kind) return QStringLiteral("exclamationmark.triangle");
  switch (*kind) {
    case RewriteFailureKind::serviceUnavailable:
      return QStringLiteral("exclamationmark.triangle");
    case RewriteFailureKind::rateLimited:
      return QStringLiteral("clock.badge.exclamationmark");
    case RewriteFailureKind::offline:
      return QStringLiteral("wifi.exclamationmark");
    case RewriteFailureKind::other:
      break;
  }
  return QStringLiteral("exclamationmark.circle");
}

ReviewStatusBox::ReviewStatusBox(std::function<void()> onTryAgain, QWidget* parent) : QWidget(parent) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(kPadding, kPadding, kPadding, kPadding);

  statusForm_ = new QWidget(this);
  auto* row = new QHBoxLayout(statusForm_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kIconSpacing);
  icon_ = new QLabel(statusForm_);
  message_ = new QLabel(statusForm_);
  message_->setTextFormat(Qt::PlainText);
  message_->setWordWrap(true);
  message_->setFont(SystemFont::ofSize(kMessagePixelSize));
  // Capping the height at two line spacings stops wrapped text from growing the box past two
  // lines; any extra text is clipped.
  message_->setMaximumHeight(QFontMetrics(message_->font()).lineSpacing() * kMaxMessageLines);
  paintText(message_, ThemeColors::inkPrimary(), palette());
  row->addWidget(icon_, 0, Qt::AlignVCenter);
  row->addWidget(message_, 1);
  stack->addWidget(statusForm_);

  offlineForm_ = new QWidget(this);
  auto* column = new QVBoxLayout(offlineForm_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(5);
  auto* heading = new QLabel(kOfflineHeading, offlineForm_);
  heading->setFont(SystemFont::ofSize(13, QFont::DemiBold));
  heading->setAlignment(Qt::AlignCenter);
  paintText(heading, ThemeColors::inkPrimary(), palette());
  auto* inner = new QVBoxLayout();
  inner->setSpacing(0);
  auto* text = new QLabel(kOfflineText, offlineForm_);
  text->setFont(SystemFont::ofSize(13, QFont::Medium));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  paintText(text, ThemeColors::inkSecondary(), palette());
  tryAgain_ = new OfflineTryAgainButton(std::move(onTryAgain), offlineForm_);
  inner->addWidget(text);
  inner->addWidget(tryAgain_, 0, Qt::AlignHCenter);
  column->addWidget(heading);
  column->addLayout(inner);
  stack->addWidget(offlineForm_);
  // The status form starts visible; show switches between the two forms.
  offlineForm_->hide();
}

void ReviewStatusBox::show(const QString& message, std::optional<RewriteFailureKind> kind) {
  // A missing kind compares unequal to offline, so it gets the status form.
  offline_ = kind == RewriteFailureKind::offline;
  statusForm_->setVisible(!offline_);
  offlineForm_->setVisible(offline_);
  if (!offline_) {
    symbol_ = symbolFor(kind);
    // The icon is drawn at the widget's device pixel ratio, two pixels above the message size: 14
    // for the 12-pixel font.
    const qreal ratio = devicePixelRatioF();
    icon_->setPixmap(symbolImage(symbol_, kMessagePixelSize + 2, ThemeColors::inkPrimary().resolve(palette()), ratio));
    message_->setText(message);
  } else {
    // Offline, the label keeps its old text, but shownMessage and shownSymbol both report empty.
    symbol_.clear();
  }
}

QString ReviewStatusBox::shownMessage() const { return offline_ ? QString() : message_->text(); }

void ReviewStatusBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  // The half-pixel inset centres the 1-pixel border on pixel centres, so the stroke stays inside
  // the widget.
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
  painter.fillPath(shape, ThemeColors::highlightFill().resolve(palette()));
  painter.setPen(QPen(ThemeColors::inkBorder().resolve(palette()), 1));
  painter.drawPath(shape);
}

}  // namespace zq
