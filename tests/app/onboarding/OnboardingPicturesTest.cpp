/*
 * Renders the onboarding window at each step and stage, and each shipped looping video, then saves
 * screenshots of them, checking on the way the video player's setup and the placeholder shown when
 * a video asset is missing. The fixture's scheduler drives the permission poll and the confetti,
 * and the fake input monitor supplies the held keys pictured at step three. PaletteScope swaps the
 * application palette for one test and puts the old one back when it goes out of scope.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMediaPlayer>
#include <QSignalSpy>

#include "app/onboarding/OnboardingLeftView.h"
#include "app/onboarding/OnboardingLoopingVideoView.h"
#include "app/onboarding/OnboardingReviewPopover.h"
#include "app/onboarding/OnboardingRightView.h"
#include "app/onboarding/OnboardingVideoControls.h"
#include "app/onboarding/OnboardingWindow.h"
#include "app/onboarding/OnboardingWindowController.h"
#include "app/onboarding/RightStepFivePanel.h"
#include "app/onboarding/RightStepFourPanel.h"
#include "app/onboarding/RightStepThreePanel.h"
#include "platform/foundation/Resources.h"
#include "tests/app/onboarding/OnboardingFixture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestPalettes.h"

namespace zq {
namespace {

using onboardingtest::OnboardingFixture;
using testsupport::Screenshots;
using testsupport::TestPalettes;

// How long a real decoder may take for its first frame; the wait serves the event loop.
constexpr int kFirstFrameTimeoutMs = 10000;

// Restores on destruction, so later tests get the usual palette even when an assertion ends this
// one early.
class PaletteScope {
 public:
  explicit PaletteScope(const QPalette& palette) : saved_(QApplication::palette()) {
    QApplication::setPalette(palette);
  }
  ~PaletteScope() { QApplication::setPalette(saved_); }

 private:
  QPalette saved_;
};

// Needs an open window; after a close, windowController() is null.
OnboardingWindow& window(OnboardingFixture& f) { return *f.manager->windowController()->window(); }

template <class Panel>
Panel* rightContent(OnboardingFixture& f) {
  auto* right = qobject_cast<OnboardingRightView*>(window(f).rightPane());
  return qobject_cast<Panel*>(right->content());
}

TEST(OnboardingVideos, EachShippedVideoDecodesToFramesAndAHiddenOneGivesThePlaceholder) {
  for (const QString& name : OnboardingRightView::kVideoNames) {
    OnboardingLoopingVideoView view(name, true);
    view.resize(600, 600);
    ASSERT_FALSE(view.isPlaceholder()) << name.toStdString();
    QSignalSpy frames(&view, &OnboardingLoopingVideoView::frameShown);
    // The wait runs the event loop, which a real decoder needs to deliver its first frame.
    ASSERT_TRUE(frames.wait(kFirstFrameTimeoutMs)) << name.toStdString();
    EXPECT_FALSE(view.currentFrame().isNull());
    // The player loops forever and has no audio output.
    EXPECT_EQ(view.player()->loops(), QMediaPlayer::Infinite);
    EXPECT_EQ(view.player()->audioOutput(), nullptr);
    Screenshots::save(view, QStringLiteral("onboarding-video-") + name);
    view.setPlaying(false);
    EXPECT_EQ(view.player()->playbackState(), QMediaPlayer::PausedState);
  }
  // Overriding the first video's resource with no data makes a newly built view fall back to its
  // placeholder.
  platform::Resources::setOverride(QStringLiteral("videos/onboarding-visual-demo.mp4"), std::nullopt);
  OnboardingLoopingVideoView hidden(OnboardingRightView::kVideoNames[0], true);
  hidden.resize(600, 600);
  EXPECT_TRUE(hidden.isPlaceholder());
  hidden.setAssetName(OnboardingRightView::kVideoNames[1]);
  // Switching the asset name does not bring a placeholder back to playing.
  EXPECT_TRUE(hidden.isPlaceholder());  // a placeholder stays one
  Screenshots::save(hidden, QStringLiteral("onboarding-video-placeholder"));
  // Cleared so later tests see the shipped resources again.
  platform::Resources::clearOverrides();
  // Fill keeps the height and crops the width: a 1200×600 source shown at 600×600 takes its middle
  // 600 px, starting at x = (1200 − 600) / 2 = 300.
  EXPECT_EQ(OnboardingLoopingVideoView::aspectFillSource(QSizeF(1200, 600), QSizeF(600, 600)),
            QRectF(300, 0, 600, 600));
}

TEST(OnboardingPictures, EveryStep) {
  OnboardingFixture f;
  // A fixed wall time keeps the clock in the desktop picture the same on every run.
  f.platform.scheduler.setWallNow(QDateTime(QDate(2026, 12, 13), QTime(15, 4)));
  // Untrusted first, so step 2 can be pictured locked and then, after one poll, unlocked.
  f.trusted = false;
  f.manager->show(1, nullptr);
  auto* controls = qobject_cast<OnboardingRightView*>(window(f).rightPane())->videoControls();
  controls->setHoveringForTesting(true);
  Screenshots::save(window(f), QStringLiteral("onboarding-step-1-hover"));
  f.manager->setStep(2);
  Screenshots::save(window(f), QStringLiteral("onboarding-step-2-without-permission"));
  f.trusted = true;
  f.platform.scheduler.advance(OnboardingLeftView::kPermissionPollInterval);
  Screenshots::save(window(f), QStringLiteral("onboarding-step-2-with-permission"));

  f.manager->setStep(3);
  auto* three = rightContent<RightStepThreePanel>(f);
  for (int stage = 0; stage <= 4; ++stage) {
    if (stage == 2) {
      // A modifier change and then a key press in the onboarding window, so the shortcut stage is
      // pictured with keys held.
      f.inputMonitor.keyEventLocal(platform::KeyEvent::Kind::flagsChanged, 0, 0x120000, window(f).windowHandle());
      f.inputMonitor.keyEventLocal(platform::KeyEvent::Kind::down, 7, 0x120000, window(f).windowHandle());
    }
    Screenshots::save(window(f), QStringLiteral("onboarding-step-3-stage-%1").arg(stage));
    if (stage == 3) {
      three->setHasAppliedChanges(true);
      // Applying removes the review popover with deleteLater; the flush makes the next screenshot
      // show it gone.
      OnboardingFixture::flushDeletes();
      Screenshots::save(window(f), QStringLiteral("onboarding-step-3-stage-3-applied"));
    }
    three->answerYes();
    OnboardingFixture::flushDeletes();
  }

  f.manager->setStep(4);
  f.platform.notifications.post("PressedKeysDidChange", {}, QVariantMap{{"keys", QStringList{"Shift", "Super"}}});
  f.platform.notifications.post("OnboardingStageDidChange", {}, QVariantMap{{"stage", 1}});
  Screenshots::save(window(f), QStringLiteral("onboarding-step-4"));

  f.manager->setStep(5);
  QList<LaunchTile> tiles;
  // The long name exercises how a tile lays out text that does not fit; only the web tile gets a
  // fallback symbol.
  for (const char* name : {"Text Editor", "Mail", "A writing application with a very long name indeed", "Web editor"}) {
    LaunchTile tile;
    tile.id = QUuid::createUuid();
    tile.name = QString::fromLatin1(name);
    tile.fallbackSymbolName =
        QString::fromLatin1(name) == "Web editor" ? std::optional<QString>("globe") : std::nullopt;
    tiles << tile;
  }
  rightContent<RightStepFivePanel>(f)->applyTiles(tiles);
  // Virtual time moves so that some confetti is mid-flight in the screenshot.
  f.platform.scheduler.advance(platform::Millis(400));  // some confetti in the air
  Screenshots::save(window(f), QStringLiteral("onboarding-step-5"));
}

TEST(OnboardingPictures, PracticeStepStaysLightInADarkDesktop) {
  // Built before the fixture, so the window is made under the dark palette and destroyed before
  // the palette is restored.
  PaletteScope dark(TestPalettes::dark());
  OnboardingFixture f;
  f.manager->show(4, nullptr);
  Screenshots::save(window(f), QStringLiteral("onboarding-step-4-dark"));
  f.manager->setStep(2);
  Screenshots::save(window(f), QStringLiteral("onboarding-step-2-dark"));
}

}  // namespace
}  // namespace zq
