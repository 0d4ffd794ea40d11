/*
 * Simulates falling confetti as its own particle model. The constructor builds the 60 cells from
 * three tables (tints, lanes, kinds). layout() places the emitter line and, on a large enough
 * width change, rebuilds one keyframed sway per cell. setActive() turns births on or off, and
 * advance() moves time forward in fixed steps through step(), which moves, fades and removes
 * pieces and, while active, spends each cell's birth credit through spawn(). credits_, clock_ and
 * the seeded generator carry state between calls, so the same calls in the same order with the
 * same seed repeat a run.
 */
#include "app/onboarding/ConfettiEmitter.h"

#include <QEasingCurve>
#include <algorithm>
#include <cmath>

namespace zq {
namespace {

constexpr qreal kPi = 3.14159265358979323846;

// The system blue, in four strengths.
const QColor kSystemBlue(0, 122, 255);
constexpr qreal kColourAlphas[ConfettiEmitter::kColourCount] = {0.1, 0.2, 0.3, 0.4};

struct Lane {
  qreal longitudeOffset;
  qreal xAcceleration;
};
// Each lane tilts the downward emission by ±10° or ±5° (pi/18, pi/36) and pushes sideways by the
// matching base x-acceleration.
constexpr Lane kLanes[ConfettiEmitter::kLaneCount] = {
    {-kPi / 18, -16}, {-kPi / 36, -8}, {0, 0}, {kPi / 36, 8}, {kPi / 18, 16}};

struct Kind {
  qreal velocity, velocityRange;
  float lifetime, lifetimeRange;
  qreal scale, scaleRange, spin, spinRange;
  float alphaRange, alphaSpeed;
  qreal yAcceleration;
};
// Fields follow Kind's order: velocity, range, lifetime, range, scale, range, spin, range, alpha
// range, alpha speed, y-acceleration.
constexpr Kind kKinds[ConfettiEmitter::kKindCount] = {
    {32, 16, 9.5f, 1.8f, 0.4, 0.26, 0.8, 1.6, 0.2f, -0.04f, -20},
    {40, 20, 10.0f, 1.5f, 0.5, 0.3, 1.2, 2.2, 0.25f, -0.045f, -22},
    {48, 22, 10.5f, 2.0f, 0.6, 0.34, 1.4, 2.6, 0.3f, -0.05f, -24},
};

// Ease in and out between two keyframes, as the standard curve (0.42, 0, 0.58, 1) does.
const QEasingCurve& easeInEaseOut() {
  // Built once, on first use, and shared by every sway.
  static const QEasingCurve curve = [] {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return c;
  }();
  return curve;
}

}  // namespace

qreal ConfettiSway::valueAt(qreal mediaTime, qreal modelValue) const {
  if (mediaTime < beginTime || duration <= 0 || values.size() < 2 || keyTimes.size() != values.size())
    return modelValue;
  // Fraction of the current cycle: begin 10, duration 4, media time 15 gives 0.25.
  qreal local = std::fmod(mediaTime - beginTime, duration) / duration;
  if (!repeatsForever && mediaTime - beginTime >= duration) local = 1;
  for (qsizetype i = 0; i + 1 < keyTimes.size(); ++i) {
    // Skips segments that end before the local time; the last segment takes whatever remains.
    // Local 0.6 with keys 0, .25, .5, .75, 1 lands in the segment from .5 to .75 with u = 0.4.
    if (local > keyTimes[i + 1] && i + 2 < keyTimes.size()) continue;
    const qreal span = keyTimes[i + 1] - keyTimes[i];
    // A zero-length segment jumps straight to its end value.
    const qreal u = span > 0 ? std::clamp((local - keyTimes[i]) / span, 0.0, 1.0) : 1.0;
    return values[i] + (values[i + 1] - values[i]) * easeInEaseOut().valueForProgress(u);
  }
  return values.last();
}

ConfettiEmitter::ConfettiEmitter(quint32 seed) : random_(seed) { buildCells(); }

void ConfettiEmitter::buildCells() {
  // Cell index is c·15 + l·3 + k, so colour 1, lane 2, kind 0 is cell 21.
  for (int c = 0; c < kColourCount; ++c) {
    for (int l = 0; l < kLaneCount; ++l) {
      for (int k = 0; k < kKindCount; ++k) {
        const Kind& kind = kKinds[k];
        ConfettiCell cell;
        cell.name = QStringLiteral("confetti-%1-%2-%3").arg(c).arg(l).arg(k);
        cell.colour = kSystemBlue;
        cell.colour.setAlphaF(kColourAlphas[c]);
        cell.birthRate = kCellBirthRate;
        cell.lifetime = kind.lifetime;
        cell.lifetimeRange = kind.lifetimeRange;
        cell.velocity = kind.velocity;
        cell.velocityRange = kind.velocityRange;
        cell.yAcceleration = kind.yAcceleration;
        cell.spin = kind.spin;
        cell.spinRange = kind.spinRange;
        cell.scale = kind.scale;
        cell.scaleRange = kind.scaleRange;
        cell.alphaRange = kind.alphaRange;
        cell.alphaSpeed = kind.alphaSpeed;
        cell.xAcceleration = kLanes[l].xAcceleration;
        // In y-up space, -pi/2 points straight down, and the lane offset tilts it.
        cell.emissionLongitude = -kPi / 2 + kLanes[l].longitudeOffset;
        cell.emissionRange = kEmissionRange;
        cells_ << cell;
      }
    }
  }
  // One birth credit per cell, at the same index as cells_.
  credits_ = QList<double>(cells_.size(), 0.0);
}

qreal ConfettiEmitter::longestLifetime() {
  qreal longest = 0;
  // Lifetime plus its full range; the third kind gives 10.5 + 2.0 = 12.5 seconds, the largest of
  // the three.
  for (const Kind& kind : kKinds) longest = std::max(longest, qreal(kind.lifetime + kind.lifetimeRange));
  return longest;
}

// Width 400 gives 12; width 200 gives 6, raised to 10; width 2000 gives 60, capped at 36.
qreal ConfettiEmitter::swayAmplitude(qreal width) { return std::clamp(width * kSwayShare, kSwayMinimum, kSwayMaximum); }

void ConfettiEmitter::layout(const QSizeF& size, qreal mediaTime) {
  bounds_ = size;
  emitterPosition_ = QPointF(size.width() / 2, size.height() + kEmitterLift);
  emitterSize_ = QSizeF(size.width() * kEmitterWidthFactor, 1);
  // With lastSwayWidth_ starting at 0, a first width of 1 or less never builds a sway. Changes of
  // one point or less keep the running sways and their phases.
  const qreal width = std::max<qreal>(1, size.width());
  if (std::abs(width - lastSwayWidth_) <= kSwayRebuildThreshold) return;
  lastSwayWidth_ = width;
  rebuildSway(mediaTime);
}

void ConfettiEmitter::rebuildSway(qreal mediaTime) {
  if (cells_.isEmpty()) return;
  const qreal a = swayAmplitude(lastSwayWidth_);
  ++swayBuilds_;
  QList<ConfettiSway> sways;
  for (qsizetype i = 0; i < cells_.size(); ++i) {
    const ConfettiCell& cell = cells_[i];
    const QString name = cell.name.isEmpty() ? QStringLiteral("confetti-%1").arg(i) : cell.name;
    const qreal x = cell.xAcceleration;
    ConfettiSway sway;
    sway.key = QStringLiteral("confetti-sway-") + name;
    sway.keyPath = QStringLiteral("emitterCells.") + name + QStringLiteral(".xAcceleration");
    // The swing goes left, centre, right, centre, left: with x = 8 and a = 12 it is -4, 8, 20, 8,
    // -4.
    sway.values = {x - a, x, x + a, x, x - a};
    sway.keyTimes = {0, 0.25, 0.5, 0.75, 1};
    // Cell 9 lasts 3.5 + 4·0.65 = 6.1 s and begins 2·0.23 = 0.46 s late, so neighbouring cells
    // drift out of phase.
    sway.duration = kSwayBaseDuration + (i % kSwayDurationCycle) * kSwayDurationStep;
    sway.beginTime = mediaTime + (i % kSwayBeginCycle) * kSwayBeginStep;
    sways << sway;
  }
  // Replaced under the same keys, never added beside the old ones.
  sways_ = std::move(sways);
}

bool ConfettiEmitter::setActive(bool active, qreal mediaTime) {
  // Setting the current state again returns false and leaves the credits alone.
  if (active_ == active) return false;
  active_ = active;
  if (active) {
    beginTime_ = mediaTime;
    // Each cell starts owing part of a piece, so the 60 cells do not all fire in one burst.
    for (double& credit : credits_) credit = uniform(0, 1);
    // The clock starts here only if advance() has never run.
    if (clock_ < 0) clock_ = mediaTime;
  }
  return true;
}

void ConfettiEmitter::advance(qreal mediaTime) {
  if (clock_ < 0) clock_ = mediaTime;
  // Catch up at most one lifetime: whatever is older has landed anyway.
  clock_ = std::max(clock_, mediaTime - longestLifetime());
  // Only whole steps run; the remainder waits for the next call because clock_ stays behind
  // mediaTime.
  while (clock_ + kStepSeconds <= mediaTime) {
    clock_ += kStepSeconds;
    step(clock_, kStepSeconds);
  }
}

void ConfettiEmitter::step(qreal mediaTime, qreal dt) {
  for (ConfettiPiece& piece : pieces_) {
    const ConfettiCell& cell = cells_[piece.cell];
    const qreal swayed =
        piece.cell < sways_.size() ? sways_[piece.cell].valueAt(mediaTime, cell.xAcceleration) : cell.xAcceleration;
    // Velocity is updated first and the position uses the new velocity.
    piece.velocity += QPointF(swayed, cell.yAcceleration) * dt;
    piece.position += piece.velocity * dt;
    piece.angle += piece.spin * dt;
    piece.alpha += cell.alphaSpeed * dt;
    piece.age += dt;
  }
  // Alpha speeds are negative, so a piece dies when it fades out or outlives its lifetime,
  // whichever comes first.
  std::erase_if(pieces_, [](const ConfettiPiece& p) { return p.age >= p.lifetime || p.alpha <= 0; });

  // While inactive, pieces already in flight keep moving and dying, but none are born.
  if (!active_) return;
  for (qsizetype i = 0; i < cells_.size(); ++i) {
    // 0.6 × 1 × 1/60 adds 0.01 per step, so each cell fires about every 100 steps, roughly 36
    // pieces a second across the 60 cells.
    credits_[i] += cells_[i].birthRate * birthRate() * dt;
    while (credits_[i] >= 1) {
      credits_[i] -= 1;
      spawn(int(i));
    }
  }
}

void ConfettiEmitter::spawn(int cellIndex) {
  const ConfettiCell& cell = cells_[cellIndex];
  ConfettiPiece piece;
  piece.cell = cellIndex;
  piece.position = QPointF(emitterPosition_.x() + uniform(-0.5, 0.5) * emitterSize_.width(), emitterPosition_.y());
  // centred() spans ±range, so half the emission range gives a cone of ±pi/8 around the lane's
  // direction.
  const qreal direction = cell.emissionLongitude + centred(cell.emissionRange / 2);
  const qreal speed = std::max<qreal>(0, cell.velocity + centred(cell.velocityRange));
  piece.velocity = QPointF(std::cos(direction), std::sin(direction)) * speed;
  piece.spin = cell.spin + centred(cell.spinRange);
  piece.angle = uniform(0, 2 * kPi);
  piece.scale = std::max<qreal>(0, cell.scale + centred(cell.scaleRange));
  // Alpha can start below 1 but is capped at 1.
  piece.alpha = std::clamp<qreal>(1 + centred(cell.alphaRange), 0, 1);
  piece.lifetime = std::max<qreal>(0, cell.lifetime + centred(cell.lifetimeRange));
  pieces_.push_back(piece);
}

qreal ConfettiEmitter::uniform(qreal low, qreal high) {
  // Every draw advances the shared generator, so changing the order or number of draws changes
  // every later piece.
  return std::uniform_real_distribution<qreal>(low, high)(random_);
}

}  // namespace zq
