#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <random>
#include <vector>

namespace zq {

// One kind of confetti piece: how pieces are born, move, turn and fade. The pieces of a cell are
// the white 12 × 6 piece tinted with `colour`.
struct ConfettiCell {
  QString name;  // "confetti-<colour>-<lane>-<kind>"
  QColor colour;
  float birthRate = 0;  // pieces per second while the emitter is on
  float lifetime = 0;   // seconds
  float lifetimeRange = 0;
  qreal velocity = 0;  // points per second
  qreal velocityRange = 0;
  qreal xAcceleration = 0;  // points per second², before the sway
  qreal yAcceleration = 0;
  qreal zAcceleration = 0;
  qreal spin = 0;  // radians per second
  qreal spinRange = 0;
  qreal scale = 0;
  qreal scaleRange = 0;
  float alphaRange = 0;
  float alphaSpeed = 0;         // alpha per second
  qreal emissionLongitude = 0;  // radians, in the y-up layer space: -pi/2 points down
  qreal emissionRange = 0;      // the cone around the longitude, radians
};

// The side-to-side sway of one cell: its x-acceleration moves through five keyframes, eased in
// and out between them, repeating without end from `beginTime`.
struct ConfettiSway {
  QString key;      // "confetti-sway-<cell name>"
  QString keyPath;  // "emitterCells.<cell name>.xAcceleration"
  QList<qreal> values;
  QList<qreal> keyTimes;
  qreal duration = 0;   // seconds
  qreal beginTime = 0;  // media time, seconds
  bool repeatsForever = true;
  bool removedOnCompletion = false;

  // The x-acceleration at `mediaTime`; `modelValue` before the sway has begun.
  qreal valueAt(qreal mediaTime, qreal modelValue) const;
};

// One piece in flight.
struct ConfettiPiece {
  int cell = 0;
  QPointF position;  // y-up layer space
  QPointF velocity;
  qreal angle = 0;
  qreal spin = 0;
  qreal scale = 1;
  qreal alpha = 1;
  qreal age = 0;
  qreal lifetime = 0;
};

// The falling confetti of the last onboarding step, as a particle model of our own in a y-up
// layer space (origin bottom-left, the top edge at the height): 60 cells (4 tints of the system
// blue × 5 lanes × 3 kinds) born along a line just above the top edge, falling, spinning and
// swaying sideways. Time is media time in seconds, handed in by the owner's clock; the random
// numbers come from a seed, so a run can be repeated.
class ConfettiEmitter {
 public:
  static constexpr int kColourCount = 4;
  static constexpr int kLaneCount = 5;
  static constexpr int kKindCount = 3;
  static constexpr qreal kPieceWidth = 12;
  static constexpr qreal kPieceHeight = 6;
  static constexpr qreal kPieceCornerRadius = 0.5;
  static constexpr float kCellBirthRate = 0.6f;
  static constexpr qreal kEmissionRange = 0.7853981633974483;  // pi / 4
  // The emitter line: this far above the top edge, this much wider than the view.
  static constexpr qreal kEmitterLift = 6;
  static constexpr qreal kEmitterWidthFactor = 1.1;
  // Sway: amplitude as a share of the width, within limits; rebuilt when the width moved more
  // than the threshold.
  static constexpr qreal kSwayShare = 0.03;
  static constexpr qreal kSwayMinimum = 10;
  static constexpr qreal kSwayMaximum = 36;
  static constexpr qreal kSwayRebuildThreshold = 1;
  static constexpr qreal kSwayBaseDuration = 3.5;
  static constexpr qreal kSwayDurationStep = 0.65;
  static constexpr int kSwayDurationCycle = 5;
  static constexpr qreal kSwayBeginStep = 0.23;
  static constexpr int kSwayBeginCycle = 7;
  // Pieces move in steps of this many seconds; a longer gap is caught up to at most the
  // longest life of a piece.
  static constexpr qreal kStepSeconds = 1.0 / 60.0;

  explicit ConfettiEmitter(quint32 seed);

  // The 60 cells, colour outermost, kind innermost.
  const QList<ConfettiCell>& cells() const { return cells_; }
  // The longest a piece can live, seconds.
  static qreal longestLifetime();

  // Places the emitter for a view of `size` (the layer's bounds) and rebuilds the sway when the
  // width changed by more than the threshold.
  void layout(const QSizeF& size, qreal mediaTime);
  QSizeF bounds() const { return bounds_; }
  QPointF emitterPosition() const { return emitterPosition_; }
  QSizeF emitterSize() const { return emitterSize_; }
  qreal lastSwayWidth() const { return lastSwayWidth_; }
  const QList<ConfettiSway>& swayAnimations() const { return sways_; }
  // How many times the sway was built (tests: a rebuild replaces, never stacks).
  int swayBuildCount() const { return swayBuilds_; }
  static qreal swayAmplitude(qreal width);

  // Switches emission on or off; answers whether that changed anything. Switching on restarts
  // the emitter's clock (its begin time) at `mediaTime`; switching off stops new pieces only.
  bool setActive(bool active, qreal mediaTime);
  bool isActive() const { return active_; }
  float birthRate() const { return active_ ? 1.0f : 0.0f; }
  qreal beginTime() const { return beginTime_; }

  // Moves the pieces on to `mediaTime`: births, motion, fading, deaths.
  void advance(qreal mediaTime);
  const std::vector<ConfettiPiece>& pieces() const { return pieces_; }
  // Whether pieces are in flight or can still be born.
  bool isLive() const { return active_ || !pieces_.empty(); }

 private:
  void buildCells();
  void rebuildSway(qreal mediaTime);
  void step(qreal mediaTime, qreal dt);
  void spawn(int cellIndex);
  qreal uniform(qreal low, qreal high);
  qreal centred(qreal range) { return uniform(-range, range); }

  QList<ConfettiCell> cells_;
  QList<ConfettiSway> sways_;
  QList<double> credits_;  // births owed per cell
  std::vector<ConfettiPiece> pieces_;
  std::mt19937 random_;
  QSizeF bounds_;
  QPointF emitterPosition_;
  QSizeF emitterSize_;
  qreal lastSwayWidth_ = 0;
  int swayBuilds_ = 0;
  bool active_ = false;
  qreal beginTime_ = 0;
  qreal clock_ = -1;  // media time the pieces were last moved to; none yet
};

}  // namespace zq
