/*
 * Exercises the confetti emitter and its view with a fixed seed, so the random parts repeat. The
 * emitter builds a grid of cells up front. It lays out its emission line and one sway animation
 * per cell from the view size, and it spawns and advances pieces once activated. The view drives
 * it from a frame timer on the injected manual scheduler, so time moves only when the test
 * advances it.
 */
#include <gtest/gtest.h>

#include "app/onboarding/ConfettiEmitter.h"
#include "app/onboarding/ConfettiEmitterView.h"
#include "platform/testing/ManualScheduler.h"

namespace zq {
namespace {

// Fixed, so every run draws the same random values.
constexpr quint32 kSeed = 7;

TEST(ConfettiEmitter, HasSixtyCellsNamedByColourLaneAndKind) {
  ConfettiEmitter emitter(kSeed);
  const QList<ConfettiCell>& cells = emitter.cells();
  // Sixty cells are four tints by five lanes by three kinds, named tint-lane-kind, so index =
  // tint×15 + lane×3 + kind; for example, cell 14 is tint 0, lane 4, kind 2.
  ASSERT_EQ(cells.size(), 60);
  EXPECT_EQ(cells.first().name, QStringLiteral("confetti-0-0-0"));
  EXPECT_EQ(cells[1].name, QStringLiteral("confetti-0-0-1"));
  EXPECT_EQ(cells[3].name, QStringLiteral("confetti-0-1-0"));
  EXPECT_EQ(cells[14].name, QStringLiteral("confetti-0-4-2"));
  EXPECT_EQ(cells.last().name, QStringLiteral("confetti-3-4-2"));
  // Lane 4, kind 2 of the strongest tint.
  const ConfettiCell& last = cells.last();
  EXPECT_FLOAT_EQ(last.colour.alphaF(), 0.4f);
  EXPECT_EQ(last.xAcceleration, 16);
  EXPECT_EQ(last.yAcceleration, -24);
  EXPECT_EQ(last.velocity, 48);
  EXPECT_FLOAT_EQ(last.lifetime, 10.5f);
  EXPECT_DOUBLE_EQ(last.emissionLongitude, -M_PI / 2 + M_PI / 18);
  EXPECT_DOUBLE_EQ(last.emissionRange, M_PI / 4);
  EXPECT_FLOAT_EQ(last.birthRate, 0.6f);
  // The cells exist before activation, but the emitter starts idle with an overall birth rate of
  // zero.
  EXPECT_FALSE(emitter.isActive());
  EXPECT_EQ(emitter.birthRate(), 0.0f);
}

TEST(ConfettiEmitter, PlacesItsLineAboveTheTopEdgeAndSwaysWithTheWidth) {
  ConfettiEmitter emitter(kSeed);
  emitter.layout(QSizeF(600, 600), 0);
  // For a 600 by 600 view the line is centred at x 300 and sits 6 beyond the height. Here y counts
  // upward, as the negative vertical velocity of the falling pieces shows later.
  EXPECT_EQ(emitter.emitterPosition(), QPointF(300, 606));
  EXPECT_EQ(emitter.emitterSize(), QSizeF(660, 1));
  ASSERT_EQ(emitter.swayAnimations().size(), 60);
  const ConfettiSway& first = emitter.swayAnimations().first();
  EXPECT_EQ(first.key, QStringLiteral("confetti-sway-confetti-0-0-0"));
  EXPECT_EQ(first.keyPath, QStringLiteral("emitterCells.confetti-0-0-0.xAcceleration"));
  // The five keyframes swing the cell's own -16 acceleration by the amplitude of 18 that a
  // 600-wide view gets: left, centre, right, centre, left.
  EXPECT_EQ(first.values, (QList<qreal>{-16 - 18, -16, -16 + 18, -16, -16 - 18}));
  EXPECT_EQ(first.keyTimes, (QList<qreal>{0, 0.25, 0.5, 0.75, 1}));

  struct Amplitude {
    qreal width;
    qreal expected;
  };
  // The amplitude grows with the width but not in proportion: 200 gives 10, 1000 gives 30 and 1500
  // gives 36.
  for (const Amplitude& a : {Amplitude{200, 10}, Amplitude{600, 18}, Amplitude{1000, 30}, Amplitude{1500, 36}})
    EXPECT_DOUBLE_EQ(ConfettiEmitter::swayAmplitude(a.width), a.expected) << a.width;
}

TEST(ConfettiEmitter, RebuildsTheSwayOnlyWhenTheWidthMovedMoreThanOnePoint) {
  struct Case {
    const char* label;
    QList<qreal> widths;
    int expectedBuilds;
  };
  // The first case never builds, because each width stays within one point of the starting zero.
  // In the second, only 300 builds, since 301 and the return to 300 are exactly one point away. In
  // the third, 301.5 is 1.5 away and rebuilds.
  const QList<Case> cases = {
      {"never wider than one point", {0, 1, 0.5}, 0},
      {"a change of exactly one point keeps it", {300, 301, 300}, 1},
      {"one and a half points rebuilds it", {300, 301.5}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ConfettiEmitter emitter(kSeed);
    for (qreal width : c.widths) emitter.layout(QSizeF(width, 100), 0);
    EXPECT_EQ(emitter.swayBuildCount(), c.expectedBuilds);
    // With no build there are no sways; each build replaces all sixty rather than adding to them.
    EXPECT_EQ(emitter.swayAnimations().size(), c.expectedBuilds ? 60 : 0) << "replaced, never stacked";
  }
}

TEST(ConfettiEmitter, StaggersSwayDurationsAndBeginTimes) {
  ConfettiEmitter emitter(kSeed);
  const qreal now = 42;
  emitter.layout(QSizeF(600, 600), now);
  const QList<ConfettiSway>& sways = emitter.swayAnimations();
  // Cells differ in duration and start offset: cell 6 lasts 4.15 and starts 1.38 late, while cell
  // 7 lasts 4.8 and starts at once.
  EXPECT_DOUBLE_EQ(sways[0].duration, 3.5);
  EXPECT_DOUBLE_EQ(sways[0].beginTime, now);
  EXPECT_DOUBLE_EQ(sways[6].duration, 4.15);
  EXPECT_DOUBLE_EQ(sways[6].beginTime, now + 1.38);
  EXPECT_DOUBLE_EQ(sways[7].duration, 4.8);
  EXPECT_DOUBLE_EQ(sways[7].beginTime, now);
  // Before it begins a sway leaves the cell's own value; then it runs through its keyframes.
  EXPECT_DOUBLE_EQ(sways[6].valueAt(now + 1, -16), -16);
  // At its begin time a sway sits at the first keyframe, -34. Halfway through its 3.5 it reaches
  // the third, +2. At 1.25 of the duration it has wrapped to a quarter, which is the second
  // keyframe, -16.
  EXPECT_NEAR(sways[0].valueAt(now, 0), -16 - 18, 1e-9);
  EXPECT_NEAR(sways[0].valueAt(now + 3.5 * 0.5, 0), -16 + 18, 1e-9);
  EXPECT_NEAR(sways[0].valueAt(now + 3.5 * 1.25, 0), -16, 1e-9) << "repeats";
}

TEST(ConfettiEmitterView, RunsItsFrameTimerOnlyWhilePiecesCanBeAlive) {
  platform::testing::ManualScheduler scheduler;
  ConfettiEmitterView view(scheduler, kSeed);
  view.resize(600, 600);
  // Clicks pass through the confetti to whatever lies below it.
  EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_FALSE(view.isFrameTimerRunning());

  // Advancing one second before activation makes the begin time 1.0, which shows that the emitter
  // takes the scheduler's time in seconds.
  scheduler.advance(platform::Millis(1000));
  view.setActive(true);
  const qreal begin = view.emitter().beginTime();
  EXPECT_DOUBLE_EQ(begin, 1.0);
  EXPECT_TRUE(view.isFrameTimerRunning());
  scheduler.advance(platform::Millis(500));
  view.setActive(true);  // the same value again: the clock is not restarted
  EXPECT_DOUBLE_EQ(view.emitter().beginTime(), begin);

  scheduler.advance(platform::Millis(3000));
  // After three seconds of frames, some pieces must exist.
  ASSERT_FALSE(view.emitter().pieces().empty());
  for (const ConfettiPiece& piece : view.emitter().pieces()) {
    EXPECT_LT(piece.position.y(), 606 + 1) << "born on the line, falling";
    EXPECT_LT(piece.velocity.y(), 0);
  }

  // Deactivating stops new births but not the timer.
  view.setActive(false);
  EXPECT_TRUE(view.isFrameTimerRunning()) << "pieces in flight finish their fall";
  // Waiting a little past the longest lifetime lets every piece die; the timer then stops and
  // leaves no pending task.
  scheduler.advance(platform::Millis(qint64(ConfettiEmitter::longestLifetime() * 1000) + 100));
  EXPECT_TRUE(view.emitter().pieces().empty());
  EXPECT_FALSE(view.isFrameTimerRunning());
  EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(ConfettiEmitter, TheSameSeedGivesTheSameFall) {
  // Runs four seconds of emission from a fresh emitter with the given seed.
  auto run = [](quint32 seed) {
    ConfettiEmitter emitter(seed);
    emitter.layout(QSizeF(600, 600), 0);
    emitter.setActive(true, 0);
    emitter.advance(4);
    return emitter.pieces();
  };
  const std::vector<ConfettiPiece> a = run(3);
  const std::vector<ConfettiPiece> b = run(3);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a.back().position, b.back().position);
  // A different seed must change the fall, which shows that the seed is really used.
  EXPECT_NE(run(4).back().position, a.back().position);
}

}  // namespace
}  // namespace zq
