/*
 * Builds the tour card as a child card_ widget holding a title, a close button, the body and a
 * footer with Back, a counter and a primary button, and paints a glass-backed rounded rectangle
 * with an arrow around it. refresh rewrites the widgets for currentPageIndex_ and posts a
 * LayoutRequest. When that request arrives, event places the card and reports the measured size
 * through onSizeChange, but only if the size changed. Button presses step between pages locally
 * and call the owner's callbacks only at the edges of the content. cardGeometry centres card and
 * arrow in whatever size the owner gives, and shape, arrowRect and paintEvent all derive from it.
 */
#include "app/tooltips/TooltipPopoverView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/tooltips/TooltipArrowPaths.h"
#include "app/tooltips/TooltipButton.h"
#include "app/tooltips/TooltipContainerModifier.h"
#include "app/ui/GlassEffectView.h"
#include "app/ui/IconButton.h"
#include "app/ui/SystemColors.h"
#include "app/ui/SystemFont.h"

namespace zq {

namespace {

constexpr int kTitlePixelSize = 13;
constexpr int kBodyPixelSize = 13;
constexpr int kCounterPixelSize = 12;
constexpr int kHeaderSpacing = 2;
constexpr int kBodyLineSpacing = 2;
constexpr int kFooterMinimumHeight = 24;
constexpr int kFooterSpacerMinimum = 10;
constexpr qreal kTitleOpacity = 0.85;
constexpr qreal kBorderOpacity = 0.15;
constexpr GlassEffectStyle kCardBacking = GlassEffectStyle::primaryPanel;

// Used for both the title text and the close button's icon.
DynamicColor titleColor() { return SystemColors::primary().withOpacity(kTitleOpacity); }
DynamicColor bodyColor() { return SystemColors::secondary(); }
QColor borderColor() {
  QColor white(255, 255, 255);
  white.setAlphaF(kBorderOpacity);
  return white;
}

// WindowText is the palette role a QLabel draws its text with.
void setTextColor(QLabel& label, const QColor& colour) {
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, colour);
  label.setPalette(palette);
}

// The body keeps its own line breaks and gets 2 px between lines; the text is escaped, so
// nothing in it is read as markup.
QString bodyMarkup(const QString& body) {
  // Escaped before newlines become <br>, so the inserted tags are the only markup; example:
  // "a<b\nc" becomes "a&lt;b<br>c".
  QString escaped = body.toHtmlEscaped();
  escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
  return QStringLiteral("<div style=\"line-height:%1px; -qt-line-height-type:line-distance;\">%2</div>")
      .arg(kBodyLineSpacing)
      .arg(escaped);
}

}  // namespace

TooltipPopoverView::TooltipPopoverView(const TooltipContent& content, TooltipArrowEdge arrowEdge, Callbacks callbacks,
                                       QWidget* parent)
    : QWidget(parent),
      content_(content),
      arrowEdge_(arrowEdge),
      callbacks_(std::move(callbacks)),
      currentPageIndex_(clampedInitialPage(content)) {
  setFocusPolicy(Qt::NoFocus);
  // Only paintEvent's card and arrow are drawn; the rest of the view is left unpainted.
  setAttribute(Qt::WA_NoSystemBackground);

  card_ = new QWidget(this);
  card_->setAccessibleName(QStringLiteral("Tooltip"));
  // Hover help inside the card keeps to it.
  TooltipContainerModifier::apply(*card_);
  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
  column->setSpacing(kCardSpacing);
  // With no constraint the layout never resizes card_; placeCard sets its geometry from
  // cardGeometry.
  column->setSizeConstraint(QLayout::SetNoConstraint);

  auto* header = new QHBoxLayout;
  header->setSpacing(kHeaderSpacing);
  title_ = new QLabel(card_);
  title_->setFont(SystemFont::ofSize(kTitlePixelSize, QFont::Bold));
  // The title is shown as plain text; only the body takes the markup built by bodyMarkup.
  title_->setTextFormat(Qt::PlainText);
  title_->setWordWrap(true);
  title_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The expanding title takes the spare width and keeps the close button at the right edge.
  title_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  close_ = new IconButton(
      QStringLiteral("xmark"), false, false, titleColor(), kCloseButtonSize, [this] { pressClose(); }, card_);
  close_->setFocusPolicy(Qt::NoFocus);
  close_->setAccessibleName(tr("Close tooltip"));
  header->addWidget(title_, 1);
  header->addWidget(close_, 0, Qt::AlignVCenter);
  column->addLayout(header);

  body_ = new QLabel(card_);
  body_->setFont(SystemFont::ofSize(kBodyPixelSize));
  body_->setTextFormat(Qt::RichText);
  body_->setWordWrap(true);
  body_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  column->addWidget(body_);

  auto* footerRow = new QWidget(card_);
  // 10 + 24 = 34, so the footer keeps its height even when its buttons are smaller.
  footerRow->setMinimumHeight(kFooterTopPadding + kFooterMinimumHeight);
  auto* footer = new QHBoxLayout(footerRow);
  footer->setContentsMargins(0, kFooterTopPadding, 0, 0);
  footer->setSpacing(0);
  back_ = new TooltipButton(tr("Back"), TooltipButtonVariant::secondary, footerRow);
  connect(back_, &QAbstractButton::clicked, this, [this] { pressBack(); });
  counter_ = new QLabel(footerRow);
  counter_->setFont(SystemFont::ofSize(kCounterPixelSize));
  counter_->setAlignment(Qt::AlignCenter);
  counter_->setFixedSize(kCounterSize);
  primary_ = new TooltipButton(QStringLiteral("Next"), TooltipButtonVariant::primary, footerRow);
  connect(primary_, &QAbstractButton::clicked, this, [this] { pressPrimary(); });
  footer->addWidget(back_, 0, Qt::AlignVCenter);
  // Two expanding spacers of at least 10 px each keep the counter centred between Back and the
  // primary button.
  footer->addSpacerItem(new QSpacerItem(kFooterSpacerMinimum, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
  footer->addWidget(counter_, 0, Qt::AlignVCenter);
  footer->addSpacerItem(new QSpacerItem(kFooterSpacerMinimum, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
  footer->addWidget(primary_, 0, Qt::AlignVCenter);
  column->addWidget(footerRow);

  // Both run only after the whole widget tree exists, because each touches every label.
  applyColors();
  refresh();
}

void TooltipPopoverView::setContent(const TooltipContent& content, TooltipArrowEdge arrowEdge, Callbacks callbacks) {
  // Callbacks are replaced even when the content is equal, so presses from now on reach the
  // owner's newest show.
  callbacks_ = std::move(callbacks);
  const bool edgeChanged = arrowEdge != arrowEdge_;
  arrowEdge_ = arrowEdge;
  // Pages carry fresh ids, so content rebuilt from the same texts is unequal and restarts at its
  // initial page; only equal content keeps the current page.
  if (!(content == content_)) {
    content_ = content;
    currentPageIndex_ = clampedInitialPage(content_);
  }
  refresh();
  // refresh already posts a layout request; an edge change also places the card at once, because
  // its position depends on the arrow's side.
  if (edgeChanged) placeCard();
}

bool TooltipPopoverView::hasCurrentPage() const {
  return currentPageIndex_ >= 0 && currentPageIndex_ < content_.pages.size();
}

int TooltipPopoverView::clampedInitialPage(const TooltipContent& content) {
  // Example: 3 pages with initialPageIndex 5 give 2; no pages give last 0 and so index 0, which
  // hasCurrentPage then rejects.
  const int last = std::max<int>(int(content.pages.size()), 1) - 1;
  return std::clamp(content.initialPageIndex, 0, last);
}

QString TooltipPopoverView::counterText(const TooltipContent& content, int pageIndex) {
  // Example: globalStepIndex 2, page 0 and 5 total steps give "3 / 5".
  return QStringLiteral("%1 / %2").arg(content.globalStepIndex + pageIndex + 1).arg(content.totalGlobalSteps);
}

QString TooltipPopoverView::counterAccessibleName(const TooltipContent& content, int pageIndex) {
  return tr("Page %1 of %2").arg(content.globalStepIndex + pageIndex + 1).arg(content.totalGlobalSteps);
}

void TooltipPopoverView::refresh() {
  // Without a page the card is hidden, and its labels keep their last texts.
  card_->setVisible(hasCurrentPage());
  if (hasCurrentPage()) {
    const TooltipPage& page = content_.pages.at(currentPageIndex_);
    const int count = int(content_.pages.size());
    title_->setText(page.title);
    body_->setText(bodyMarkup(page.body));
    body_->setAccessibleName(page.body);
    // Back works on any page after the first, and on the first only when a previous step exists.
    back_->setEnabled(currentPageIndex_ > 0 || content_.hasPreviousStep);
    // Example: 3 pages and no next step make page 2 read Close; with a next step it still reads
    // Next and hands over to onComplete.
    const bool closes = currentPageIndex_ == count - 1 && !content_.hasNextStep;
    primary_->setText(closes ? QStringLiteral("Close") : QStringLiteral("Next"));
    // Next and Close differ in width, so the button's size hint is refreshed for the footer
    // layout.
    primary_->updateGeometry();
    counter_->setText(counterText(content_, currentPageIndex_));
    counter_->setAccessibleName(counterAccessibleName(content_, currentPageIndex_));
  }
  // A report is requested even without a page; reportSizeIfChanged ignores the empty measurement.
  requestSizeReport();
  QWidget::update();
}

void TooltipPopoverView::pressBack() {
  if (currentPageIndex_ >= 1) {
    --currentPageIndex_;
    refresh();
    return;
  }
  if (!content_.hasPreviousStep) return;
  // The owner may replace this view's callbacks from inside the call.
  const std::function<void()> previous = callbacks_.onPrevious;
  if (previous) previous();
}

void TooltipPopoverView::pressPrimary() {
  // Example: with 3 pages, presses on pages 0 and 1 only advance; the press on page 2 reaches the
  // callbacks.
  if (currentPageIndex_ < content_.pages.size() - 1) {
    ++currentPageIndex_;
    refresh();
    return;
  }
  // Both come from this press's content, whatever the completion does to the view.
  const std::function<void()> complete = callbacks_.onComplete;
  const std::function<void()> close = callbacks_.requestClose;
  // Read before the completion runs; with a next step the card asks for no close, and the owner's
  // completion decides what follows.
  const bool staysPresented = content_.hasNextStep;
  if (complete) complete();
  if (!staysPresented && close) close();
}

void TooltipPopoverView::pressClose() {
  // Copied so that replacing callbacks_ during the call does not destroy the function while it
  // runs.
  const std::function<void()> close = callbacks_.requestClose;
  if (close) close();
}

int TooltipPopoverView::cardHeight() const {
  QLayout* layout = card_->layout();
  // Activated first, so the size hints reflect the labels' new texts.
  layout->activate();
  // Wrapped labels report their height for a given width, so the card is measured at its final
  // 210.
  const int height =
      layout->hasHeightForWidth() ? layout->totalHeightForWidth(kCardWidth) : layout->totalSizeHint().height();
  // Never below the layout's minimum, which includes the footer's 34 px and the padding.
  return std::max(height, layout->totalMinimumSize().height());
}

QSize TooltipPopoverView::measuredSize() const {
  if (!hasCurrentPage()) return {};
  const int height = cardHeight();
  const QSizeF arrow = TooltipArrowPaths::size(arrowEdge_);
  // Example with a card 120 high: a side arrow gives 210 plus the arrow's width by the larger of
  // 120 and the arrow's height; a top or bottom arrow gives 210 by 120 plus the arrow's height.
  if (isHorizontal(arrowEdge_)) {
    return {kCardWidth + int(arrow.width()), std::max(height, int(arrow.height()))};
  }
  return {kCardWidth, height + int(arrow.height())};
}

QRect TooltipPopoverView::cardGeometry() const {
  const QSize whole = measuredSize();
  if (whole.isEmpty()) return {};
  // The card and its arrow sit together in the middle of whatever size the owner gives.
  const QPoint origin((width() - whole.width()) / 2, (height() - whole.height()) / 2);
  const int depth = int(TooltipArrowPaths::kDepth);
  const int card = cardHeight();
  switch (arrowEdge_) {
    case TooltipArrowEdge::leading:
      // The arrow sits to the right of the card, which keeps the left and is centred vertically.
      return {origin.x(), origin.y() + (whole.height() - card) / 2, kCardWidth, card};
    case TooltipArrowEdge::trailing:
      // The card shifts right by the arrow's depth to leave the arrow room on its left.
      return {origin.x() + depth, origin.y() + (whole.height() - card) / 2, kCardWidth, card};
    case TooltipArrowEdge::top:
      // The card sits at the top and the arrow below it.
      return {origin.x(), origin.y(), kCardWidth, card};
    case TooltipArrowEdge::bottom:
      // The card shifts down by the arrow's depth, and the arrow sits above it.
      return {origin.x(), origin.y() + depth, kCardWidth, card};
  }
  return {};
}

QRectF TooltipPopoverView::arrowRect() const {
  const QRectF card(cardGeometry());
  if (card.isEmpty()) return {};
  const QSizeF size = TooltipArrowPaths::size(arrowEdge_);
  switch (arrowEdge_) {
    case TooltipArrowEdge::leading:
      // Each arrow rectangle touches the card's matching edge and is centred along it, mirroring
      // the cases in cardGeometry.
      return {card.right(), card.center().y() - size.height() / 2, size.width(), size.height()};
    case TooltipArrowEdge::trailing:
      return {card.left() - size.width(), card.center().y() - size.height() / 2, size.width(), size.height()};
    case TooltipArrowEdge::top:
      return {card.center().x() - size.width() / 2, card.bottom(), size.width(), size.height()};
    case TooltipArrowEdge::bottom:
      return {card.center().x() - size.width() / 2, card.top() - size.height(), size.width(), size.height()};
  }
  return {};
}

QPainterPath TooltipPopoverView::shape() const {
  QPainterPath path;
  const QRectF card(cardGeometry());
  if (card.isEmpty()) return path;
  path.addRoundedRect(card, kCornerRadius, kCornerRadius);
  // The union gives one outline covering card and arrow, so the window's shape includes the arrow.
  path = path.united(TooltipArrowPaths::fill(arrowEdge_, arrowRect()));
  return path;
}

void TooltipPopoverView::placeCard() {
  const QRect card = cardGeometry();
  // Without a page the geometry is empty and card_ keeps its previous geometry.
  if (!card.isEmpty()) card_->setGeometry(card);
}

void TooltipPopoverView::requestSizeReport() {
  // Measured once the labels have taken their new texts, on the next turn of the loop.
  QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void TooltipPopoverView::reportSizeIfChanged() {
  const QSize size = measuredSize();
  // An empty size (no page) or an unchanged one reports nothing.
  if (size.isEmpty() || size == reportedSize_) return;
  reportedSize_ = size;
  const std::function<void(QSize)> report = callbacks_.onSizeChange;
  if (report) report(size);
}

bool TooltipPopoverView::event(QEvent* event) {
  // The base class handles the event first; a layout request is then always treated as handled.
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::LayoutRequest) {
    placeCard();
    // The size report can lead the owner to delete this view, so the repaint only happens if the
    // view still exists.
    QPointer<TooltipPopoverView> self(this);
    reportSizeIfChanged();
    if (self) QWidget::update();
    return true;
  }
  return handled;
}

void TooltipPopoverView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Keeps the card centred whenever the owner changes the view's size.
  placeCard();
}

void TooltipPopoverView::changeEvent(QEvent* event) {
  // Text colours are taken from the palette, so they are recomputed when the widget's or the
  // application's palette changes.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) applyColors();
  QWidget::changeEvent(event);
}

void TooltipPopoverView::applyColors() {
  const QPalette& current = palette();
  setTextColor(*title_, titleColor().resolve(current));
  setTextColor(*body_, bodyColor().resolve(current));
  setTextColor(*counter_, bodyColor().resolve(current));
}

void TooltipPopoverView::paintEvent(QPaintEvent*) {
  if (!hasCurrentPage()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF card(cardGeometry());
  QPainterPath cardPath;
  cardPath.addRoundedRect(card, kCornerRadius, kCornerRadius);
  GlassEffectView::paint(painter, cardPath, kCardBacking, palette());
  QPainterPath borderPath;
  // Inset by half a pixel so the 1 px border stroke falls on whole pixels inside the card.
  borderPath.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
  painter.strokePath(borderPath, QPen(borderColor(), 1));

  const QRectF arrow = arrowRect();
  // The arrow is filled with the palette's Window colour, not the glass backing, and then gets its
  // own border.
  painter.fillPath(TooltipArrowPaths::fill(arrowEdge_, arrow), palette().color(QPalette::Window));
  painter.strokePath(TooltipArrowPaths::border(arrowEdge_, arrow), QPen(borderColor(), 1));
}

}  // namespace zq
