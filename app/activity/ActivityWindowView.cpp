/*
 * Builds the window's content widgets, places them at fixed frames and paints the rounded
 * background. The constructor creates the sidebar, divider, page, border and controls as children.
 * resizeEvent sets their frames and raises the border and controls above the columns. Both state
 * signals lead to refreshPage, which hands the page the selected item and the installed-app table.
 * paintEvent fills the rounded shape with the panel's glass effect, or with the panel colour at
 * full alpha once setOpaqueBackground was given true.
 */
#include "app/activity/ActivityWindowView.h"

#include <QPainter>
#include <QPainterPath>

#include "app/activity/ActivityColors.h"
#include "app/activity/ActivityPage.h"
#include "app/activity/ActivitySidebar.h"
#include "app/activity/WindowControlsRow.h"
#include "app/ui/GlassEffectView.h"

namespace zq {

namespace {

// The one-point line between the sidebar and the page, in the border colour.
class Divider : public QWidget {
 public:
  explicit Divider(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), ActivityColors::ink(ActivityColors::kBorder).resolve(palette()));
  }
};

// The window's outline, drawn over the columns.
class BorderOverlay : public QWidget {
 public:
  // Ignores the mouse so presses and hovers reach the columns beneath it.
  explicit BorderOverlay(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ActivityColors::ink(ActivityColors::kBorder).resolve(palette()), 1));
    // Inset by half a point so the one-point pen lies wholly inside the widget instead of being
    // half cut off at its edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ActivityWindowView::kCornerRadius,
                            ActivityWindowView::kCornerRadius);
  }
};

QPainterPath roundedWindowShape(const QRectF& rect) {
  QPainterPath shape;
  shape.addRoundedRect(rect, ActivityWindowView::kCornerRadius, ActivityWindowView::kCornerRadius);
  return shape;
}

}  // namespace

ActivityWindowView::ActivityWindowView(ActivityServices& services, QWidget* parent)
    : QWidget(parent), services_(services), state_(this) {
  setFixedSize(kWidth, kHeight);
  sidebar_ = new ActivitySidebar(state_, services_, this);
  divider_ = new Divider(this);
  page_ = new ActivityPage(services_, this);
  border_ = new BorderOverlay(this);
  controls_ = new WindowControlsRow(services_.events, this);
  connect(&state_, &ActivityWindowState::itemsChanged, this, [this] { refreshPage(); });
  connect(&state_, &ActivityWindowState::selectionChanged, this, [this] { refreshPage(); });
  // The handler never reads its event, so calling it with null places the children before any real
  // resize arrives.
  resizeEvent(nullptr);
}

void ActivityWindowView::setOpaqueBackground(bool opaque) {
  opaque_ = opaque;
  update();
}

void ActivityWindowView::refreshPage() { page_->setContent(state_.selectedItem(), state_.installed()); }

void ActivityWindowView::resizeEvent(QResizeEvent*) {
  sidebar_->setGeometry(0, 0, kSidebarWidth, kHeight);
  divider_->setGeometry(kSidebarWidth, 0, kDividerWidth, kHeight);
  // The three columns add up to one point more than the window; the rounded clip takes it.
  page_->setGeometry(kSidebarWidth + kDividerWidth, 0, kPageWidth, kHeight);
  // The page's backdrop reaches the window's right corners: it is clipped to the rounded shape.
  const QPainterPath clip = roundedWindowShape(QRectF(rect()).translated(-page_->x(), 0));
  page_->setMask(QRegion(clip.toFillPolygon().toPolygon()));
  border_->setGeometry(rect());
  border_->raise();
  controls_->setGeometry(0, 0, controls_->sizeHint().width(), kControlsHeight);
  controls_->raise();
}

void ActivityWindowView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPainterPath shape = roundedWindowShape(QRectF(rect()));
  if (opaque_) {
    QColor fill = glassFill(GlassEffectStyle::secondaryPanel).resolve(palette());
    fill.setAlpha(255);
    painter.fillPath(shape, fill);
  } else {
    GlassEffectView::paint(painter, shape, GlassEffectStyle::secondaryPanel, palette());
  }
}

}  // namespace zq
