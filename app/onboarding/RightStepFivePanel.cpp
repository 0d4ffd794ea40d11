/*
 * Builds step five's tile grid. The constructor wires a `LaunchTileLauncher` from the manager's
 * services and puts an empty grid inside a scroll area. Each show schedules a delayed load through
 * the scheduler. The load asks `LaunchTileDiscovery` for tiles, and its callback hands them to
 * `applyTiles`, which rebuilds the grid. Every deferred callback holds a `QPointer`, so it does
 * nothing once the panel is gone.
 */
#include "app/onboarding/RightStepFivePanel.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/onboarding/LaunchTileDiscovery.h"
#include "app/onboarding/LaunchTileLauncher.h"
#include "app/onboarding/OnboardingManager.h"
#include "app/ui/ProminentButtonStyle.h"
#include "app/ui/StyledButton.h"
#include "app/ui/SymbolImage.h"
#include "app/ui/SystemColors.h"
#include "app/ui/SystemFont.h"

namespace zq {

namespace {

constexpr int kTileRadius = 20;
constexpr int kNameFontSize = 13;
// The fallback symbol is drawn at int(80 × 0.45) = 36 pixels.
constexpr qreal kFallbackSymbolScale = 0.45;
const QString kDefaultSymbol = QStringLiteral("doc.text");

// One tile's rounded, faintly tinted background.
class TileBackground final : public QWidget {
 public:
  TileBackground() { setFixedSize(RightStepFivePanel::kTileSide, RightStepFivePanel::kTileSide); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kTileRadius, kTileRadius);
    // A five-percent black fill over the rounded rect.
    painter.fillPath(path, QColor::fromRgbF(0, 0, 0, 0.05));
  }
};

// Uses the tile's own image scaled to 80 × ratio pixels with its aspect kept. Otherwise it draws
// the tile's symbol name, or the default symbol when there is none.
QPixmap tileIcon(const LaunchTile& tile, qreal ratio) {
  if (!tile.icon.isNull()) {
    QPixmap icon =
        QPixmap::fromImage(tile.icon.scaled(QSize(RightStepFivePanel::kIconSide, RightStepFivePanel::kIconSide) * ratio,
                                            Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icon.setDevicePixelRatio(ratio);
    return icon;
  }
  QColor tertiary = SystemColors::primary().resolve();
  tertiary.setAlphaF(0.25);
  const int side = int(RightStepFivePanel::kIconSide * kFallbackSymbolScale);
  QPixmap symbol = symbolImage(tile.fallbackSymbolName.value_or(kDefaultSymbol), side, tertiary, ratio);
  // If the named symbol does not render, the default symbol is drawn instead.
  if (symbol.isNull()) symbol = symbolImage(kDefaultSymbol, side, tertiary, ratio);
  return symbol;
}

}  // namespace

RightStepFivePanel::RightStepFivePanel(OnboardingManager& manager, QWidget* parent)
    : QWidget(parent), manager_(manager) {
  setObjectName(QStringLiteral("rightStepFivePanel"));
  const OnboardingServices& services = manager.services();
  LaunchTileLauncher::Dependencies launch;
  launch.workspace = services.workspace;
  launch.preferences = services.preferences;
  launch.scheduler = services.scheduler;
  launch.trackEvent = services.trackEvent;
  // Captures a `QPointer`, so closing does nothing if the manager is already gone.
  launch.closeOnboarding = [manager = QPointer<OnboardingManager>(&manager)] {
    if (manager) manager->close();
  };
  // The panel owns the launcher, and it is destroyed with the panel.
  launcher_ = std::make_unique<LaunchTileLauncher>(std::move(launch));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A transparent scroll area lets the window's background show through behind the tiles.
  scroll->setStyleSheet(QStringLiteral("background: transparent;"));
  grid_ = new QWidget;
  gridLayout_ = new QGridLayout(grid_);
  gridLayout_->setContentsMargins(kGridPadding, kGridPadding, kGridPadding, kGridPadding);
  gridLayout_->setHorizontalSpacing(kGridSpacing);
  gridLayout_->setVerticalSpacing(kGridSpacing);
  // Keeps a small grid packed at the top centre instead of spread over the area.
  gridLayout_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  scroll->setWidget(grid_);
  column->addWidget(scroll);
  if (services.markStepFiveAnchor) services.markStepFiveAnchor(*this);
}

RightStepFivePanel::~RightStepFivePanel() {
  // Cancels a load that has not run yet. The closure's `QPointer` also guards it.
  if (appearWorkItem_) appearWorkItem_->cancel();
}

void RightStepFivePanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Every show reschedules the load, so tiles refresh each time the step appears.
  scheduleTileLoad();
}

void RightStepFivePanel::scheduleTileLoad() {
  // Cancelling first keeps at most one load pending.
  if (appearWorkItem_) appearWorkItem_->cancel();
  appearWorkItem_ = manager_.services().scheduler->after(kLoadDelay, [panel = QPointer<RightStepFivePanel>(this)] {
    if (panel) panel->loadTiles();
  });
}

void RightStepFivePanel::loadTiles() {
  // Counts load attempts, including those where discovery is absent.
  ++loadCount_;
  LaunchTileDiscovery* discovery = manager_.services().launchTiles;
  // Without discovery, the grid keeps whatever it showed before.
  if (!discovery) return;
  // Lists come back on the main thread, possibly after this panel went with its step.
  discovery->showTiles([panel = QPointer<RightStepFivePanel>(this)](QList<LaunchTile> tiles) {
    if (panel) panel->applyTiles(std::move(tiles));
  });
}

void RightStepFivePanel::applyTiles(QList<LaunchTile> tiles) {
  tiles_ = std::move(tiles);
  // Cleared before the widgets go, so `tileButtons` never lists a button that is being deleted.
  buttons_.clear();
  while (QLayoutItem* item = gridLayout_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // Hidden at once so old tiles vanish now; they are deleted on a later turn of the event
      // loop.
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  // For example, 40 tiles show 32, while `tiles_` keeps all 40.
  const int shown = std::min<int>(tiles_.size(), kMaximumTiles);
  for (int index = 0; index < shown; ++index) {
    QWidget* tile = makeTile(tiles_[index]);
    // Two columns: index 5 goes to row 2, column 1.
    gridLayout_->addWidget(tile, index / 2, index % 2);
    tile->show();  // a layout shows new children only a turn later
  }
}

QWidget* RightStepFivePanel::makeTile(const LaunchTile& tile) {
  auto* background = new TileBackground;
  background->setAccessibleName(tile.name);
  auto* column = new QVBoxLayout(background);
  column->setSpacing(4);
  column->addStretch(1);
  auto* icon = new QLabel;
  icon->setFixedSize(kIconSide, kIconSide);
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(tileIcon(tile, devicePixelRatioF()));
  column->addWidget(icon, 0, Qt::AlignHCenter);
  auto* name = new QLabel;
  const QFont nameFont = SystemFont::ofSize(kNameFontSize, QFont::DemiBold);
  name->setFont(nameFont);
  name->setText(QFontMetrics(nameFont).elidedText(tile.name, Qt::ElideRight, kNameMaximumWidth));
  QPalette palette = name->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgbF(0, 0, 0, 0.5));
  name->setPalette(palette);
  name->setAlignment(Qt::AlignCenter);
  column->addWidget(name, 0, Qt::AlignHCenter);
  // With the layout spacing of 4, this adds 16, making a 20-pixel gap between name and button.
  column->addSpacing(20 - column->spacing());
  const QString title = QStringLiteral("Try in ") + tile.name;
  // The button label is elided to 218 − 32 = 186 pixels.
  auto* button = new StyledButton(QFontMetrics(SystemFont::ofSize(StyledButton::kLabelPixelSize))
                                      .elidedText(title, Qt::ElideRight, kNameMaximumWidth - 32),
                                  ProminentButtonStyle{SystemColors::accent(), 5});
  button->setAccessibleName(QStringLiteral("Open ") + tile.name);
  button->setAccessibleDescription(QStringLiteral("Opens ") + tile.name);
  // The tile is captured by value, so a click still launches it after `tiles_` has been replaced.
  connect(button, &QAbstractButton::clicked, this, [this, tile] { launcher_->tryInApp(tile); });
  buttons_ << button;
  column->addWidget(button, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return background;
}

}  // namespace zq
