/*
 * A scroll area that caps the option list at maxHeight and fades rows out at whichever edge has
 * more content beyond it. The fade is an opacity mask on the viewport. SubmenuFade computes it
 * from the scroll position, and it is recomputed on scrolling, on scroll-range changes and on
 * resize.
 */
#include "app/actionmenu/submenus/SubmenuScrollableOptions.h"

#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QScrollBar>

namespace zq {

SubmenuScrollableOptions::SubmenuScrollableOptions(double maxHeight, QWidget* list, QWidget* parent)
    : QScrollArea(parent), maxHeight_(maxHeight) {
  setWidget(list);
  // The list is resized with the viewport, so its width tracks the panel while its height can
  // exceed the cap.
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setMaximumHeight(int(maxHeight));
  viewport()->setAutoFillBackground(false);
  list->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  // updateFade later attaches the gradient mask to this opacity effect.
  viewport()->setGraphicsEffect(new QGraphicsOpacityEffect(viewport()));
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateFade(); });
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateFade(); });
}

QSize SubmenuScrollableOptions::sizeHint() const {
  const QSize list = widget() ? widget()->sizeHint() : QSize();
  // Short lists shrink to their own height, and longer ones stop at the cap and scroll.
  return QSize(list.width(), std::min(list.height(), int(maxHeight_)));
}

SubmenuFade SubmenuScrollableOptions::currentFade() const {
  const double viewportHeight = viewport()->height();
  const double contentHeight = widget() ? widget()->height() : 0;
  // The list's top edge in viewport coordinates is the negated scroll value. For example, scrolled
  // 30 gives -30, which is a top overflow of 30.
  const double contentMinY = -double(verticalScrollBar()->value());
  return SubmenuFade::stops(viewportHeight, SubmenuFade::topOverflow(contentMinY),
                            SubmenuFade::bottomOverflow(contentMinY, contentHeight, viewportHeight));
}

void SubmenuScrollableOptions::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  updateFade();
}

void SubmenuScrollableOptions::updateFade() {
  const SubmenuFade fade = currentFade();
  // Bounding-box mode maps 0..1 onto the viewport's height, matching the fractional stops that
  // SubmenuFade returns.
  QLinearGradient mask(0, 0, 0, 1);
  mask.setCoordinateMode(QGradient::ObjectBoundingMode);
  mask.setColorAt(0, fade.topClear ? Qt::transparent : Qt::black);
  mask.setColorAt(fade.topStop, Qt::black);
  mask.setColorAt(fade.bottomStop, Qt::black);
  mask.setColorAt(1, fade.bottomClear ? Qt::transparent : Qt::black);
  if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(viewport()->graphicsEffect())) effect->setOpacityMask(mask);
}

}  // namespace zq
