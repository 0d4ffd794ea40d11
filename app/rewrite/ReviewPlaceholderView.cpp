/*
 * Shows the model's title and a status line in a rounded panel, and re-renders on each changed
 * signal of the model. After each render it asks the layout for a new size, which the hosting
 * panel picks up.
 */
#include "app/rewrite/ReviewPlaceholderView.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/rewrite/OverlayPalette.h"

namespace zq {

ReviewPlaceholderView::ReviewPlaceholderView(DiffOverlayViewModel& model, bool translucent, QWidget* parent)
    : QWidget(parent), model_(&model), translucent_(translucent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  layout->setSpacing(8);
  title_ = new QLabel(this);
  QFont titleFont = title_->font();
  titleFont.setPixelSize(15);
  titleFont.setWeight(QFont::DemiBold);
  title_->setFont(titleFont);
  status_ = new QLabel(this);
  status_->setWordWrap(true);
  QFont statusFont = status_->font();
  statusFont.setPixelSize(13);
  status_->setFont(statusFont);
  // With a fixed width, a longer wrapped status makes the view taller, not wider.
  status_->setFixedWidth(kContentWidth);
  layout->addWidget(title_);
  layout->addWidget(status_);
  connect(&model, &DiffOverlayViewModel::changed, this, &ReviewPlaceholderView::render);
  render();
}

QString ReviewPlaceholderView::titleText() const { return title_->text(); }

QString ReviewPlaceholderView::statusText() const { return status_->text(); }

void ReviewPlaceholderView::render() {
  // model_ is a QPointer, so a render that comes after the model is destroyed does nothing.
  if (!model_) return;
  title_->setText(model_->title());
  // The status line takes the model's explicit message first, then the loading text, then the
  // ready text.
  if (model_->statusMessage()) {
    status_->setText(*model_->statusMessage());
  } else if (model_->isContentLoading()) {
    status_->setText(tr("Polishing…"));
  } else {
    status_->setText(tr("Suggestion ready."));
  }
  updateGeometry();
}

void ReviewPlaceholderView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath outline;
  // The half-pixel inset puts the one-pixel outline on pixel centres, so the widget edge does not
  // clip it.
  outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
  painter.fillPath(outline, OverlayPalette::panelFill(palette(), translucent_));
  painter.setPen(QPen(OverlayPalette::panelStroke(), 1));
  painter.drawPath(outline);
}

}  // namespace zq
