/*
 * Renders each overlay window the engine shows (loader, no-selection prompt, review placeholder,
 * highlight and menu-bar reveal) into image files for a person to inspect. The fixture's save
 * grabs a window and paints it over a light backdrop of repeated text, clipped to the window's
 * mask, then writes it to screenshotPath. The test drives the engine from one state to the next,
 * toggling panels.compositing to get translucent and opaque variants, and steps the fake scheduler
 * to catch the reveal at chosen moments.
 */
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "app/rewrite/LoaderView.h"
#include "app/rewrite/MenuBarFocusOverlayView.h"
#include "app/rewrite/VisualAnnotator.h"
#include "tests/app/rewrite/OverlayFixture.h"

using zq::platform::Millis;

namespace {

// Pictures of every overlay window for a person to look at; they assert only that a picture
// was written.
class OverlayScreenshots : public zq::testsupport::OverlayFixture {
 protected:
  // The window over a neutral "desktop", so translucent parts show what they let through.
  void save(QWidget* window, const QString& name) {
    ASSERT_TRUE(window);
    const QPixmap grab = window->grab();
    // The canvas is the grab plus 20 px on every side, so a 200x100 grab gets a 240x140 canvas
    // with the window drawn at (20, 20).
    QImage canvas(grab.size() + QSize(40, 40), QImage::Format_ARGB32);
    canvas.fill(QColor(226, 230, 236));
    QPainter painter(&canvas);
    painter.setPen(QColor(80, 80, 80));
    // Text lines fall every 18 px from y=14, so a 140 px canvas gets seven of them (14 through
    // 122).
    for (int y = 14; y < canvas.height(); y += 18)
      painter.drawText(6, y, QStringLiteral("The quick brown fox jumps over the lazy dog."));
    // The window's mask is its shape on screen (a grab ignores it).
    if (!window->mask().isEmpty()) painter.setClipRegion(window->mask().translated(20, 20));
    painter.drawPixmap(20, 20, grab);
    painter.end();
    EXPECT_TRUE(canvas.save(screenshotPath(name)));
  }
};

TEST_F(OverlayScreenshots, EveryOverlayWindow) {
  // Pictures taken with compositing on are the translucent variants; the -outline and -opaque ones
  // are taken with it off.
  panels.compositing = true;
  engine->showLoader(zq::ax::Rect{700, 440, 40, 20});
  // A fixed phase keeps the animated loader's picture the same from run to run.
  qobject_cast<zq::LoaderView*>(engine->loaderWindow()->content())->setPhase(0.45);
  save(engine->loaderWindow(), "overlay-loader");

  engine->showNoSelection(false, true, {}, {}, {});
  save(engine->noSelectionWindow(), "overlay-no-selection");
  engine->showNoSelection(true, true, {}, {}, {});
  save(engine->noSelectionWindow(), "overlay-no-selection-clipboard");

  zq::OverlayEngine::DiffOverlayUpdate update;
  update.title = QStringLiteral("Polish");
  update.statusMessage = QStringLiteral("You're offline. Check your connection to polish your writing.");
  update.isRetryableStatus = true;
  update.requestId = 1;
  update.sequence = 1;
  update.phase = QStringLiteral("retryable");
  engine->showDiffOverlay(update);
  // Lets the scheduled work run so the window is laid out before it is grabbed.
  platform.scheduler.runPending();
  save(engine->diffWindow(), "overlay-review-placeholder");

  auto host = tree.installHost(zq::platform::testing::FakeAxTree::HostProfile::NativeTextField,
                               QStringLiteral("hello world"), {0, 5});
  zq::VisualAnnotator::highlight(host.text, zq::ax::Range{0, 11}, 0, [] { return true; });
  save(engine->windows().front().get(), "overlay-highlight");
  panels.compositing = false;
  // The same highlight is made again with compositing off, and the engine's front window is
  // grabbed each time.
  zq::VisualAnnotator::highlight(host.text, zq::ax::Range{0, 11}, 0, [] { return true; });
  save(engine->windows().front().get(), "overlay-highlight-outline");
  panels.compositing = true;

  engine->showMenuBarFocus(QRectF(1300, 875, 24, 24), std::nullopt, 3.0, {});
  platform.scheduler.runPending();
  save(engine->menuBarFocusWindow(), "overlay-reveal-0s");
  // The clock moves 600 ms and then 900 ms more, so the three pictures show the reveal at 0, 0.6
  // and 1.5 s.
  platform.scheduler.advance(Millis(600));
  save(engine->menuBarFocusWindow(), "overlay-reveal-0.6s");
  platform.scheduler.advance(Millis(900));
  save(engine->menuBarFocusWindow(), "overlay-reveal-1.5s");
  panels.compositing = false;
  engine->showMenuBarFocus(QRectF(1300, 875, 24, 24), std::nullopt, 3.0, {});
  platform.scheduler.runPending();
  // The opaque picture is taken at the same 1.5 s mark as the last translucent one.
  platform.scheduler.advance(Millis(1500));
  save(engine->menuBarFocusWindow(), "overlay-reveal-1.5s-opaque");
  engine->clearAll();
}

}  // namespace
