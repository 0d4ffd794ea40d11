#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <map>

#include "app/actionmenu/submenus/SubmenuWindowController.h"
#include "app/review/DiffOverlayView.h"
#include "app/rewrite/OverlayEngine.h"
#include "app/rewrite/SuggestionsWindowController.h"
#include "platform/desktop/QtPanels.h"
#include "platform/desktop/QtScreens.h"
#include "platform/desktop/WindowManagerMoveLog.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Preferences.h"
#include "platform/foundation/QtScheduler.h"
#include "platform/testing/FakePasteboard.h"
#include "platform/testing/ManualScheduler.h"
#include "platform/x11/X11Compositing.h"
#include "platform/x11/X11InputMonitor.h"
#include "tests/app/rewrite/placement/ServerWindow.h"
#include "tests/integration/hosts/HostProcess.h"
#include "tests/support/Screenshots.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/X11TestSession.h"

// Every kind of window we place ourselves, shown again and again under a real window manager
// (scripts/with-x-session starts the one ZQ_WINDOW_MANAGER names), with the pointer at rest in
// several places. The frame the X server reports must be the frame our code computed, from the
// moment the window is viewable on: never a provisional place first, never a manager's own choice.
namespace zq {
namespace {

using testsupport::HostProcess;
using testsupport::ServerWindow;
using testsupport::settle;
using testsupport::waitUntil;
using testsupport::xdotoolOutput;

// How often each kind of window is shown for each place of the pointer.
int repeats() {
  const int fromEnvironment = qEnvironmentVariableIntValue("ZQ_PLACEMENT_REPEATS");
  return fromEnvironment > 0 ? fromEnvironment : 20;
}
// How long a shown window is watched: a manager that moves it does so within a few of its turns.
constexpr std::chrono::milliseconds kWatch{150};
constexpr std::chrono::milliseconds kMapTimeout{3000};
constexpr std::chrono::milliseconds kSettle{300};

QString windowManager() { return qEnvironmentVariable("ZQ_WINDOW_MANAGER", QStringLiteral("openbox")); }

QString rectText(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The panels of the application, remembering for each window the frame asked for when it was
// first ordered front (where our code placed it) and the last frame asked for (its size now).
class RecordingPanels final : public platform::Panels {
 public:
  explicit RecordingPanels(platform::Panels& real) : real_(real) {}
  bool hasCompositingManager() const override { return real_.hasCompositingManager(); }
  void configure(QWidget& window, const platform::PanelStyle& style) override { real_.configure(window, style); }
  void setFrame(QWidget& window, const QRect& frame) override {
    last_[&window] = frame;
    real_.setFrame(window, frame);
  }
  void orderFront(QWidget& window) override {
    if (!placed_.contains(&window) && last_.contains(&window)) placed_[&window] = last_[&window];
    real_.orderFront(window);
  }
  void orderOut(QWidget& window) override { real_.orderOut(window); }
  void setAlpha(QWidget& window, double alpha) override { real_.setAlpha(window, alpha); }
  void applyRoundedShape(QWidget& window, double radius) override { real_.applyRoundedShape(window, radius); }
  void cutToRegion(QWidget& window, const QRegion& region) override { real_.cutToRegion(window, region); }
  std::optional<QRect> frameOnScreen(const QWidget& window) const override { return real_.frameOnScreen(window); }

  // Where the window was placed, with the size it was given last (content that grows keeps the
  // top edge where it was placed).
  std::optional<QRect> computedFrame(const QWidget* window) const {
    if (!placed_.contains(window) || !last_.contains(window)) return std::nullopt;
    return QRect(placed_.value(window).topLeft(), last_.value(window).size());
  }
  void forget(const QWidget* window) {
    placed_.remove(window);
    last_.remove(window);
  }

 private:
  platform::Panels& real_;
  QHash<const QWidget*, QRect> placed_;
  QHash<const QWidget*, QRect> last_;
};

// One kind of window: how to show it, where our code wanted it, how to close it.
struct Kind {
  QString name;
  std::function<QWidget*(int run)> show;
  std::function<std::optional<QRect>(QWidget*)> computed;
  std::function<void(QWidget*)> close;
  bool logsMoves = false;  // writes "[ZQ-Mac][ReviewWindow] event=move" lines
};

// The first "event=move" line whose frame (placement space, y up) puts the window's top-left
// corner anywhere but the computed one; empty when there is none.
QString wrongMoveLine(const QStringList& lines, const std::optional<QRect>& computed) {
  const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
  const QRegularExpression move(
      QStringLiteral(R"(event=move .* x=(-?[\d.]+) y=(-?[\d.]+) width=([\d.]+) height=([\d.]+))"));
  for (const QString& line : lines) {
    const QRegularExpressionMatch match = move.match(line);
    if (!match.hasMatch() || !computed) continue;
    const int x = qRound(match.captured(1).toDouble());
    const int top = screenHeight - qRound(match.captured(2).toDouble()) - qRound(match.captured(4).toDouble());
    if (x != computed->x() || top != computed->y()) return line.mid(line.indexOf(QStringLiteral("event=")));
  }
  return {};
}

struct Tally {
  int runs = 0;
  int good = 0;
  QString firstFailure;
};

// kind -> pointer place -> tally, printed as the table at the end.
std::map<QString, std::map<QString, Tally>>& table() {
  static std::map<QString, std::map<QString, Tally>> rows;
  return rows;
}

class PlacementTableX11 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Our test editor in front, as a person's editor would be when they ask for a polish.
    editor = new HostProcess;
    ASSERT_TRUE(editor->start(HostProcess::Toolkit::Qt, {QStringLiteral("helo world"), QStringLiteral("multi"),
                                                         HostProcess::Field::Single, ax::Range{0, 10}}))
        << editor->errorOutput().toStdString();
    editorWindow = testsupport::windowOfProcess(editor->pid());
    xdotoolOutput({"windowactivate", "--sync", editorWindow});
  }
  static void TearDownTestSuite() {
    printTable();
    delete editor;
    editor = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(server.isConnected()) << "needs scripts/with-x-session";
    OverlayEngineServices services;
    services.scheduler = &scheduler;
    services.notifications = &notifications;
    services.screens = &screens;
    services.panels = &panels;
    services.inputMonitor = &monitor;
    services.makeReviewView = [this](DiffOverlayViewModel& model, bool translucent) -> QWidget* {
      DiffOverlayView::Services s;
      s.actions.scheduler = &scheduler;
      s.actions.preferences = &preferences;
      s.actions.pasteboard = &pasteboard;
      s.submenus = submenuServices();
      s.translucent = translucent;
      return new DiffOverlayView(model, std::move(s));
    };
    engine = std::make_unique<OverlayEngine>(std::move(services));
    submenus = std::make_unique<SubmenuWindowController>(submenuServices());
  }
  void TearDown() override {
    submenus.reset();
    if (engine) engine->clearAll();
    engine.reset();
    delete anchorWindow.data();
    settle(kSettle);
  }

  SubmenuServices submenuServices() { return {&scheduler, &screens, &panels, &monitor, nullptr}; }

  // One phase of a request as the rewrite controller sends it: the loading phase first, then the
  // result, which makes the window grow.
  static OverlayEngine::DiffOverlayUpdate reviewUpdate(bool loading) {
    OverlayEngine::DiffOverlayUpdate u;
    u.original = QStringLiteral("helo world");
    // The result has more lines than the loading phase: the window grows when it arrives.
    u.rewritten = loading ? u.original : QStringLiteral("Hello, world.\nA second line.\nAnd a third one.");
    u.title = QStringLiteral("Polish");
    u.requestId = 1;
    u.sequence = loading ? 1 : 2;
    u.phase = loading ? QStringLiteral("loading") : QStringLiteral("review");
    u.isContentLoading = loading;
    return u;
  }
  // The result arrives a little later each run, so it meets the window at every stage of its
  // mapping: before, during and after the window manager takes it in.
  void showReviewLikeARequest(int run) {
    engine->showDiffOverlay(reviewUpdate(true));
    QPointer<OverlayEngine> target(engine.get());
    QTimer::singleShot(std::chrono::milliseconds((run % 6) * 10), engine.get(), [target] {
      if (target) target->showDiffOverlay(reviewUpdate(false));
    });
  }

  // A small panel holding the button the submenu opens below, left of the screen's middle.
  QPushButton* anchor() {
    if (anchorWindow) return anchorWindow->findChild<QPushButton*>();
    auto* window = new QWidget;
    auto* layout = new QVBoxLayout(window);
    auto* button = new QPushButton(QStringLiteral("Writing style"), window);
    layout->addWidget(button);
    platform::PanelStyle style;
    panels.configure(*window, style);
    panels.setFrame(*window, QRect(200, 300, 220, 60));
    panels.orderFront(*window);
    anchorWindow = window;
    waitUntil([&] { return server.viewableFrame(window->internalWinId()).has_value(); }, kMapTimeout);
    return button;
  }

  std::vector<Kind> kinds() {
    auto lastFrame = [this](QWidget* window) { return panels.computedFrame(window); };
    std::vector<Kind> all;
    all.push_back({QStringLiteral("review window"),
                   [this](int run) -> QWidget* {
                     showReviewLikeARequest(run);
                     return engine->diffWindow();
                   },
                   lastFrame, [this](QWidget*) { engine->closeDiff(); }, true});
    all.push_back({QStringLiteral("no-selection panel"),
                   [this](int) -> QWidget* {
                     engine->showNoSelection(true, true, {}, {}, {});
                     return engine->noSelectionWindow();
                   },
                   lastFrame, [this](QWidget*) { engine->closeNoSelection(); }});
    all.push_back({QStringLiteral("loader"),
                   [this](int) -> QWidget* {
                     engine->showLoader(std::nullopt);
                     return engine->loaderWindow();
                   },
                   lastFrame, [this](QWidget*) { engine->clearLoader(); }});
    all.push_back({QStringLiteral("submenu panel"),
                   [this](int) -> QWidget* {
                     QPushButton* button = anchor();
                     submenus->show(button, SubmenuWindowController::kPlacementBelow, 0, [] {
                       // A menu's worth of rows: the panel takes its size from the layout.
                       auto* content = new QWidget;
                       auto* rows = new QVBoxLayout(content);
                       for (const char* row : {"Casual", "Professional", "Academic", "Friendly"}) {
                         rows->addWidget(new QPushButton(QString::fromLatin1(row), content));
                       }
                       return content;
                     });
                     waitUntil([&] { return submenus->window() != nullptr; }, kMapTimeout);
                     return submenus->window();
                   },
                   lastFrame, [this](QWidget*) { submenus->dismiss(); }});
    all.push_back({QStringLiteral("suggestions window"),
                   [](int) -> QWidget* {
                     Suggestion one = Suggestion::make(QStringLiteral("Hello, world."), {}, 0, {});
                     return SuggestionsWindowController::present({one}, {});
                   },
                   // Centred in the primary screen's available area, as the controller says.
                   [](QWidget* window) -> std::optional<QRect> {
                     QRect frame(QPoint(0, 0), window->size());
                     frame.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
                     return frame;
                   },
                   [](QWidget* window) {
                     if (window) window->close();
                   }});
    return all;
  }

  // Shows one window, watches what the server reports from the moment it is viewable, closes it.
  void runOnce(const Kind& kind, const QString& place, int run) {
    Tally& tally = table()[kind.name][place];
    ++tally.runs;
    // The review window's "move" events must say where the window really is.
    std::optional<testsupport::StdoutCapture> output;
    if (kind.logsMoves) output.emplace();
    QPointer<QWidget> window = kind.show(run);
    QList<QRect> seen;
    const bool mapped = window && waitUntil(
                                      [&] {
                                        if (!window) return false;
                                        std::optional<QRect> frame = server.viewableFrame(window->internalWinId());
                                        if (frame) seen << *frame;
                                        return frame.has_value();
                                      },
                                      kMapTimeout);
    QDeadlineTimer watch(kWatch);
    while (mapped && window && !watch.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (std::optional<QRect> frame = server.viewableFrame(window->internalWinId())) {
        if (seen.isEmpty() || seen.last() != *frame) seen << *frame;
      }
    }
    const std::optional<QRect> computed = window ? kind.computed(window) : std::nullopt;
    QString failure;
    if (!mapped) {
      failure = QStringLiteral("never viewable");
    } else if (!computed) {
      failure = QStringLiteral("no computed frame");
    } else {
      // The window never leaves the place it was given; it may grow there.
      for (const QRect& frame : seen) {
        if (frame.topLeft() != computed->topLeft() || seen.last() != *computed) {
          QStringList trail;
          for (const QRect& f : seen) trail << rectText(f);
          failure = QStringLiteral("computed %1, server reported %2").arg(rectText(*computed), trail.join(" -> "));
          break;
        }
      }
    }
    if (output) {
      const QString wrongMove = wrongMoveLine(output->lines(), computed);
      if (failure.isEmpty() && !wrongMove.isEmpty()) failure = QStringLiteral("logged ") + wrongMove;
    }
    if (failure.isEmpty()) {
      ++tally.good;
    } else if (tally.firstFailure.isEmpty()) {
      tally.firstFailure = failure;
    }
    kind.close(window);
    waitUntil([&] { return !window || !server.viewableFrame(window->internalWinId()); }, kMapTimeout);
    panels.forget(window.data());
  }

  // Every kind, repeats() times, with the pointer where it is now.
  void runTable(const QString& place, const std::function<void(const Kind&)>& placePointer = {}) {
    for (const Kind& kind : kinds()) {
      if (placePointer) placePointer(kind);
      for (int run = 0; run < repeats(); ++run) runOnce(kind, place, run);
      const Tally& tally = table()[kind.name][place];
      EXPECT_EQ(tally.good, tally.runs) << kind.name.toStdString() << ", pointer " << place.toStdString() << ": "
                                        << tally.firstFailure.toStdString();
    }
  }

  static void printTable() {
    std::printf("\nPlacement under %s (%d shows per cell; good/runs):\n", qPrintable(windowManager()), repeats());
    for (const auto& [kind, row] : table()) {
      std::printf("  %-20s", qPrintable(kind));
      for (const auto& [place, tally] : row) std::printf("  %s %d/%d", qPrintable(place), tally.good, tally.runs);
      std::printf("\n");
      for (const auto& [place, tally] : row) {
        if (!tally.firstFailure.isEmpty()) {
          std::printf("      first failure, pointer %s: %s\n", qPrintable(place), qPrintable(tally.firstFailure));
        }
      }
    }
    std::fflush(stdout);
  }

  static inline HostProcess* editor = nullptr;
  static inline QString editorWindow;

  ServerWindow server;
  platform::QtScheduler scheduler;
  platform::NotificationCenter notifications{scheduler};
  platform::Preferences preferences;
  platform::testing::FakePasteboard pasteboard;
  platform::QtScreens screens;
  platform::X11Compositing compositing;
  platform::QtPanels realPanels{[this] { return compositing.isActive(); }};
  RecordingPanels panels{realPanels};
  platform::X11InputMonitor monitor;
  std::unique_ptr<OverlayEngine> engine;
  std::unique_ptr<SubmenuWindowController> submenus;
  QPointer<QWidget> anchorWindow;
};

QPoint screenCentre() { return QGuiApplication::primaryScreen()->geometry().center() + QPoint(1, 1); }

void movePointer(QPoint to) {
  xdotoolOutput({"mousemove", QString::number(to.x()), QString::number(to.y())});
  settle(std::chrono::milliseconds(50));
}

// First in this program: nothing has moved the pointer since the session began (Xvfb starts it
// in the middle of the screen, inside the centred windows' frames).
TEST_F(PlacementTableX11, PointerNeverMoved) {
  ASSERT_EQ(server.pointer(), screenCentre()) << "run in a session of its own, before anything moves the pointer";
  runTable(QStringLiteral("never-moved"));
}

// Still before any motion: a panel that appears under a pointer at rest is not being hovered.
TEST_F(PlacementTableX11, NoSelectionPanelUnderAStillPointerClosesAndAMotionInsideKeepsIt) {
  ASSERT_EQ(server.pointer(), screenCentre()) << "run in a session of its own, before anything moves the pointer";
  platform::testing::ManualScheduler manual;
  OverlayEngineServices services;
  services.scheduler = &manual;
  services.notifications = &notifications;
  services.screens = &screens;
  services.panels = &panels;
  services.inputMonitor = &monitor;
  OverlayEngine timed(std::move(services));

  timed.showNoSelection(false, true, {}, {}, {});
  ASSERT_TRUE(timed.noSelectionWindow());
  const QRect frame = timed.noSelectionWindow()->geometry();
  ASSERT_TRUE(frame.contains(server.pointer())) << "the panel opens under the pointer";
  // The enter that X sends at map time arrives meanwhile.
  settle(kSettle);
  manual.advance(OverlayEngine::kNoSelectionTimeout);
  EXPECT_FALSE(timed.noSelectionWindow()) << "a pointer that never moved does not hold the panel open";

  timed.showNoSelection(false, true, {}, {}, {});
  ASSERT_TRUE(timed.noSelectionWindow());
  settle(kSettle);
  movePointer(frame.center() + QPoint(20, 6));
  settle(kSettle);
  manual.advance(OverlayEngine::kNoSelectionTimeout * 2);
  EXPECT_TRUE(timed.noSelectionWindow()) << "a motion inside holds it open";
  movePointer(QPoint(8, 8));
  settle(kSettle);
  manual.advance(OverlayEngine::kNoSelectionTimeout);
  EXPECT_FALSE(timed.noSelectionWindow()) << "it closes its time after the pointer left";
}

TEST_F(PlacementTableX11, PointerInsideTheFutureFrame) {
  // Each kind's frame is known from a first showing; the pointer then rests in its middle.
  runTable(QStringLiteral("inside"), [this](const Kind& kind) {
    QPointer<QWidget> window = kind.show(0);
    waitUntil([&] { return window && server.viewableFrame(window->internalWinId()).has_value(); }, kMapTimeout);
    settle(kSettle);
    const std::optional<QRect> frame = window ? kind.computed(window) : std::nullopt;
    kind.close(window);
    settle(kSettle);
    panels.forget(window.data());
    if (frame) movePointer(frame->center());
  });
}

TEST_F(PlacementTableX11, PointerOutsideInTheTopLeftCorner) {
  movePointer(QPoint(8, 8));
  runTable(QStringLiteral("top-left"));
}

TEST_F(PlacementTableX11, PointerOutsideInTheBottomRightCorner) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  movePointer(screen.bottomRight() - QPoint(8, 8));
  runTable(QStringLiteral("bottom-right"));
}

// What the window manager is told before the first map: where the window goes (user-specified,
// which every manager respects), that it is a utility window, and off taskbars and pagers; the
// overlay panels are transient for nothing, a submenu for the window of its anchor.
TEST_F(PlacementTableX11, PanelsTellTheWindowManagerWhereAndWhatTheyAre) {
  for (const Kind& kind : kinds()) {
    if (kind.name == QLatin1String("loader") || kind.name == QLatin1String("suggestions window")) continue;
    SCOPED_TRACE(kind.name.toStdString());
    QPointer<QWidget> window = kind.show(0);
    ASSERT_TRUE(waitUntil([&] { return window && server.viewableFrame(window->internalWinId()); }, kMapTimeout));
    settle(kSettle);
    const std::uintptr_t id = window->internalWinId();
    const std::optional<ServerWindow::NormalHints> hints = server.normalHints(id);
    ASSERT_TRUE(hints);
    EXPECT_TRUE(hints->userPosition);
    EXPECT_EQ(hints->position, kind.computed(window)->topLeft());
    const QStringList types = server.windowTypes(id);
    ASSERT_FALSE(types.isEmpty());
    EXPECT_EQ(types.first(), QStringLiteral("_NET_WM_WINDOW_TYPE_UTILITY"));
    const QStringList states = server.states(id);
    EXPECT_TRUE(states.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << states.join(' ').toStdString();
    // A submenu is a transient of its anchor's window (which taskbars leave out); the others are
    // transient for nothing and say themselves that they stay off taskbars and pagers.
    const bool transient = kind.name == QLatin1String("submenu panel");
    EXPECT_EQ(server.hasTransientFor(id), transient);
    if (!transient) {
      EXPECT_TRUE(states.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"))) << states.join(' ').toStdString();
      EXPECT_TRUE(states.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER"))) << states.join(' ').toStdString();
    }
    kind.close(window);
    settle(kSettle);
    panels.forget(window.data());
  }
}

// A manager (here asked by another client, as a pager would) that leaves one of our windows
// elsewhere is named in the log once, with where we put it and where it is.
TEST_F(PlacementTableX11, AWindowMovedByOthersIsLoggedOnceWithBothFrames) {
  engine->showNoSelection(false, true, {}, {}, {});
  QPointer<QWidget> window = engine->noSelectionWindow();
  ASSERT_TRUE(waitUntil([&] { return window && server.viewableFrame(window->internalWinId()); }, kMapTimeout));
  settle(kSettle);
  const QRect placed = *server.viewableFrame(window->internalWinId());
  testsupport::StdoutCapture output;
  server.requestMove(window->internalWinId(), placed.topLeft() + QPoint(60, 40));
  ASSERT_TRUE(waitUntil([&] { return server.viewableFrame(window->internalWinId()) != std::optional<QRect>(placed); },
                        kMapTimeout));
  settle(std::chrono::milliseconds(platform::WindowManagerMoveLog::kSettleMs * 2));
  server.requestMove(window->internalWinId(), placed.topLeft() + QPoint(120, 80));
  settle(std::chrono::milliseconds(platform::WindowManagerMoveLog::kSettleMs * 2));
  const QRect moved = *server.viewableFrame(window->internalWinId());
  QStringList logged;
  for (const QString& line : output.lines()) {
    if (line.contains(QLatin1String("moved by the window manager"))) logged << line;
  }
  ASSERT_EQ(logged.size(), 1) << logged.join('\n').toStdString();
  EXPECT_TRUE(logged.first().contains(QStringLiteral("window=noSelection")));
  EXPECT_TRUE(logged.first().contains(
      QStringLiteral("placed=(x=%1 y=%2 width=%3").arg(placed.x()).arg(placed.y()).arg(placed.width())));
  EXPECT_TRUE(logged.first().contains(QStringLiteral("onScreen=(x=%1 y=").arg(placed.x() + 60)))
      << logged.first().toStdString() << " (now at " << rectText(moved).toStdString() << ")";
}

// Last, as a person sees it: the review window over the middle of the screen beside the editor.
TEST_F(PlacementTableX11, ReviewWindowBesideTheEditorPicture) {
  xdotoolOutput({"windowmove", "--sync", editorWindow, "40", "60"});
  xdotoolOutput({"windowactivate", "--sync", editorWindow});
  engine->showDiffOverlay(reviewUpdate(false));
  ASSERT_TRUE(
      waitUntil([&] { return engine->diffWindow() && server.viewableFrame(engine->diffWindow()->internalWinId()); },
                kMapTimeout));
  settle(kSettle);
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  EXPECT_FALSE(
      testsupport::Screenshots::save(screen, QStringLiteral("placement-review-beside-editor-") + windowManager())
          .isEmpty());
}

}  // namespace
}  // namespace zq
