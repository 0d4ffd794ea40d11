#pragma once

#include <QList>
#include <QWidget>
#include <memory>

#include "app/onboarding/LaunchTile.h"
#include "platform/foundation/Scheduler.h"

class QGridLayout;

namespace zq {

class LaunchTileLauncher;
class OnboardingManager;
class StyledButton;

// Step five: a scrolling grid of tiles, two to a row, one per writing application (or the web
// editor) the person can try the polish in; "Try in <name>" opens it and, once it runs, ends
// onboarding. The tiles load 0.15 s after the panel comes on screen (a second appearance inside
// that time moves the load, it does not add one), so the step draws before any disk is read. The
// panel is the guided tour's anchor for this step.
class RightStepFivePanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr platform::Millis kLoadDelay{150};
  static constexpr int kMaximumTiles = 32;
  static constexpr int kTileSide = 250;
  static constexpr int kGridSpacing = 20;
  static constexpr int kGridPadding = 40;
  static constexpr int kIconSide = 80;
  static constexpr int kNameMaximumWidth = 218;

  explicit RightStepFivePanel(OnboardingManager& manager, QWidget* parent = nullptr);
  ~RightStepFivePanel() override;

  const QList<LaunchTile>& tiles() const { return tiles_; }
  // The tiles' buttons in grid order.
  const QList<StyledButton*>& tileButtons() const { return buttons_; }
  int loadCount() const { return loadCount_; }
  void scheduleTileLoad();
  void applyTiles(QList<LaunchTile> tiles);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void loadTiles();
  QWidget* makeTile(const LaunchTile& tile);

  OnboardingManager& manager_;
  std::unique_ptr<LaunchTileLauncher> launcher_;
  QList<LaunchTile> tiles_;
  QList<StyledButton*> buttons_;
  platform::WorkItemRef appearWorkItem_;
  QWidget* grid_ = nullptr;
  QGridLayout* gridLayout_ = nullptr;
  int loadCount_ = 0;
};

}  // namespace zq
