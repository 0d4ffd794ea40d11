/*
 * Draws a ConfettiEmitter model as a widget laid over other content. The model advances on the
 * Scheduler's clock, converted to seconds, and each frame repaints its pieces as rounded
 * rectangles tinted by their cell's colour. Switching on starts a repeating frame timer, which
 * stops itself once the model reports nothing live; the destructor cancels it. The widget ignores
 * the mouse and focus, and the first view built installs a process-wide accessibility factory that
 * gives it an invisible, textless element.
 */
#include "app/onboarding/ConfettiEmitterView.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <cmath>

namespace zq {
namespace {

constexpr qreal kRadiansToDegrees = 57.29577951308232;

// Decoration only: screen readers get an invisible element with nothing to say.
class HiddenAccessible final : public QAccessibleWidget {
 public:
  explicit HiddenAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.invisible = true;
    s.focusable = false;
    return s;
  }
  QString text(QAccessible::Text) const override { return {}; }
};

// Answers only for widgets whose class name is this view's; returning nullptr lets Qt try its
// other factories.
QAccessibleInterface* hiddenConfettiFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("zq::ConfettiEmitterView") && object && object->isWidgetType())
    return new HiddenAccessible(static_cast<QWidget*>(object));
  return nullptr;
}

void installAccessibleFactoryOnce() {
  // A function-local static runs the install once per process, however many views are built.
  static const bool installed = [] {
    QAccessible::installFactory(hiddenConfettiFactory);
    return true;
  }();
  Q_UNUSED(installed);
}

}  // namespace

ConfettiEmitterView::ConfettiEmitterView(platform::Scheduler& scheduler, quint32 seed, QWidget* parent)
    : QWidget(parent), scheduler_(scheduler), emitter_(seed) {
  installAccessibleFactoryOnce();
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
}

ConfettiEmitterView::ConfettiEmitterView(platform::Scheduler& scheduler, QWidget* parent)
    : ConfettiEmitterView(scheduler, QRandomGenerator::global()->generate(), parent) {}

ConfettiEmitterView::~ConfettiEmitterView() { stopFrames(); }

// The scheduler's count divided by 1000, so a count of 2500 reaches the model as 2.5.
qreal ConfettiEmitterView::mediaTime() const { return scheduler_.now().count() / 1000.0; }

void ConfettiEmitterView::setActive(bool active) {
  // The model answers false when the state is unchanged, so a repeat call does nothing. Switching
  // off leaves the timer running, so falling pieces keep moving until renderFrame finds none live.
  if (!emitter_.setActive(active, mediaTime())) return;
  if (active) startFrames();
}

void ConfettiEmitterView::startFrames() {
  if (frameTimer_) return;
  emitter_.advance(mediaTime());
  // The callback captures this; stopFrames in the destructor cancels it before the view goes away.
  frameTimer_ = scheduler_.every(kFrameInterval, [this]() { renderFrame(); });
}

void ConfettiEmitterView::stopFrames() {
  if (!frameTimer_) return;
  frameTimer_->cancel();
  frameTimer_.reset();
}

void ConfettiEmitterView::renderFrame() {
  emitter_.advance(mediaTime());
  update();
  // The stop comes after update, so this last state is still painted once.
  if (!emitter_.isLive()) stopFrames();
}

void ConfettiEmitterView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  emitter_.layout(size(), mediaTime());
}

void ConfettiEmitterView::paintEvent(QPaintEvent*) {
  if (emitter_.pieces().empty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // Built once and shared: every piece is the same rounded rectangle centred on the origin, placed
  // by the transform below.
  static const QPainterPath piece = [] {
    QPainterPath path;
    path.addRoundedRect(QRectF(-ConfettiEmitter::kPieceWidth / 2, -ConfettiEmitter::kPieceHeight / 2,
                               ConfettiEmitter::kPieceWidth, ConfettiEmitter::kPieceHeight),
                        ConfettiEmitter::kPieceCornerRadius, ConfettiEmitter::kPieceCornerRadius);
    return path;
  }();
  const QList<ConfettiCell>& cells = emitter_.cells();
  for (const ConfettiPiece& p : emitter_.pieces()) {
    QColor colour = cells[p.cell].colour;
    // The piece's alpha, clamped to 0..1, scales the cell colour's alpha: a colour at 0.8 and a
    // piece at 0.5 paint at 0.4.
    colour.setAlphaF(colour.alphaF() * std::clamp<qreal>(p.alpha, 0, 1));
    painter.save();
    // The model's y axis points up; the widget's down.
    painter.translate(p.position.x(), height() - p.position.y());
    // Negated because flipping y reverses the sense of rotation; the model's radians become the
    // degrees QPainter takes.
    painter.rotate(-p.angle * kRadiansToDegrees);
    painter.scale(p.scale, p.scale);
    painter.fillPath(piece, colour);
    painter.restore();
  }
}

}  // namespace zq
