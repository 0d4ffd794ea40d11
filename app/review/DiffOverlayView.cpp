/*
 * Builds the review card and drives it from the model. The outer layout pads the card (only when
 * translucent), and the card stacks the title row, status box, a scroll area holding the diff
 * lines, and the action bar. The view owns DiffOverlayActions, and every button goes to it.
 * render() rebuilds the whole title-row and action-bar state whenever the model, the actions, the
 * trait selection, the removed-text preference or the menu panels signal. Loading changes run the
 * queued apply and copy, network flips trigger the automatic retry, and line changes refresh the
 * diff and close a segment panel whose piece is gone. Key monitors live between show and hide, and
 * panels close on hide and destruction.
 */
#include "app/review/DiffOverlayView.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "app/actionmenu/TraitStateModel.h"
#include "app/actionmenu/submenus/SubmenuPanel.h"
#include "app/backend/NetworkStatusMonitor.h"
#include "app/review/DiffLinesView.h"
#include "app/review/DiffOverlayControllers.h"
#include "app/review/DiffSegmentActionMenu.h"
#include "app/review/ReviewActionBar.h"
#include "app/review/ReviewMenuPanels.h"
#include "app/review/ReviewShortcutGrab.h"
#include "app/review/ReviewStatusBox.h"
#include "app/review/ReviewTitleRow.h"
#include "app/ui/GlassEffectView.h"
#include "app/ui/StyledButton.h"
#include "platform/foundation/Preferences.h"

namespace zq {

qreal DiffOverlayView::diffAreaHeight(qreal contentHeight) {
  // Example: content of 20 gives 40, 300 stays 300, and 900 gives 500, so the rest scrolls.
  return std::clamp(contentHeight, kMinDiffHeight, kMaxDiffHeight);
}

// Example: width 480 (the default until the first resize) shows 1 trait, 550 shows 2 and 700 shows
// 3.
int DiffOverlayView::maxShownTraits(qreal containerWidth) {
  if (containerWidth < 500) return 1;
  if (containerWidth < 600) return 2;
  return 3;
}

QString DiffOverlayView::traitsSummary(const std::set<QString>& selected,
                                       const std::vector<DesiredWritingTrait>& ordered, int maxShown) {
  const QString none = QStringLiteral("Writing Traits");
  if (selected.empty()) return none;
  QStringList names;
  for (const DesiredWritingTrait& trait : ordered) {
    if (selected.count(trait.id)) names << trait.label;
  }
  // Only unknown ids are selected: same placeholder as an empty selection.
  if (names.isEmpty()) return none;
  if (names.size() <= maxShown) return names.join(QStringLiteral(", "));
  return names.mid(0, maxShown).join(QStringLiteral(", ")) + QStringLiteral(" +") +
         QString::number(names.size() - maxShown);
}

DiffOverlayView::DiffOverlayView(DiffOverlayViewModel& model, Services services, QWidget* parent)
    : QWidget(parent), model_(&model), services_(std::move(services)), actions_(model, services_.actions) {
  setAttribute(Qt::WA_TranslucentBackground, services_.translucent);
  // Padding only when translucent; paintEvent draws the shadows into it.
  const int outerPadding = services_.translucent ? kOuterPadding : 0;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(outerPadding, outerPadding, outerPadding, outerPadding);
  card_ = new QWidget(this);
  card_->setMaximumWidth(kMaxCardWidth);
  // The card takes the width it is given, up to its maximum, at the top.
  outer->addWidget(card_, 0, Qt::AlignTop);
  auto* stack = new QVBoxLayout(card_);
  stack->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
  stack->setSpacing(kSectionSpacing);
  auto* column = new QVBoxLayout();
  column->setSpacing(kColumnSpacing);

  // Each title-row press goes straight to actions_.
  titleRow_ = new ReviewTitleRow({[this] { actions_.toggleLike(); }, [this] { actions_.toggleShowRemoved(); },
                                  [this] { actions_.copyButtonAction(); }, [this] { actions_.closeButtonAction(); }},
                                 card_);
  statusBox_ = new ReviewStatusBox(
      [this] { actions_.refresh(QStringLiteral("review_window_try_again_button_pressed")); }, card_);
  diffArea_ = new QScrollArea(card_);
  diffArea_->setFrameShape(QFrame::NoFrame);
  diffArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  diffArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  diffArea_->setWidgetResizable(true);
  // The diff sits on the card itself. No style sheet for that: one on the area would make every
  // piece of a long diff go through style-sheet polishing.
  diffArea_->viewport()->setAutoFillBackground(false);
  // Created without a parent; setWidget makes the scroll area own it.
  diffLines_ = new DiffLinesView(*services_.actions.scheduler);
  diffArea_->setWidget(diffLines_);
  diffLines_->setAutoFillBackground(false);
  // Minimum height until the first contentHeightChanged arrives.
  diffArea_->setFixedHeight(static_cast<int>(kMinDiffHeight));
  column->addWidget(titleRow_);
  column->addWidget(statusBox_);
  column->addWidget(diffArea_);
  stack->addLayout(column);

  // Parented to the view, so its three panels go when the view does.
  controllers_ = new DiffOverlayControllers(services_.submenus, this);
  // Without a trait state there are no menu panels, and both menu toggles do nothing.
  if (services_.traitState) {
    menus_ = new ReviewMenuPanels({controllers_, services_.traitState, &actions_, services_.notifications,
                                   services_.submenuStores, services_.actions.events},
                                  this);
    connect(menus_, &ReviewMenuPanels::panelsChanged, this, &DiffOverlayView::render);
  }
  actionBar_ =
      new ReviewActionBar({[this] { toggleWritingStyleMenu(); }, [this] { toggleTraitsMenu(); },
                           [this] { actions_.refresh(QStringLiteral("review_window_try_again_button_pressed")); },
                           [this] { actions_.refresh(QStringLiteral("review_window_refresh_button_pressed")); },
                           [this] { actions_.apply(); }},
                          card_);
  stack->addWidget(actionBar_);

  connect(diffLines_, &DiffLinesView::contentHeightChanged, this, &DiffOverlayView::setContentHeight);
  connect(diffLines_, &DiffLinesView::segmentTapped, this, &DiffOverlayView::segmentTapped);
  connect(&model, &DiffOverlayViewModel::changed, this, &DiffOverlayView::render);
  connect(&model, &DiffOverlayViewModel::isContentLoadingChanged, this, [this] {
    if (!model_) return;
    // Both calls get the current loading state and return at once while it is still loading; a
    // queued apply runs before a waiting copy.
    actions_.runQueuedApply(model_->isContentLoading());
    actions_.copyWhenReadyCheck(model_->isContentLoading());
  });
  connect(&model, &DiffOverlayViewModel::linesChanged, this, &DiffOverlayView::linesChanged);
  // Lets a new offline status earn another automatic retry.
  connect(&model, &DiffOverlayViewModel::statusMessageChanged, this, [this] { actions_.resetAutoRetryFlag(); });
  connect(&actions_, &DiffOverlayActions::stateChanged, this, &DiffOverlayView::render);
  if (services_.traitState) {
    connect(services_.traitState, &TraitStateModel::selectedTraitIDsChanged, this, &DiffOverlayView::render);
    connect(services_.traitState, &TraitStateModel::selectedProfessionIDChanged, this, &DiffOverlayView::render);
  }
  // The removed-text setting is shared: a change made elsewhere shows here too.
  if (services_.actions.preferences) {
    connect(services_.actions.preferences, &platform::Preferences::changed, this, [this](const QString& key) {
      if (key == DiffOverlayActions::kShowRemovedKey) render();
    });
  }
  if (services_.network) {
    // Seeded with the real state so the first change is compared against it; with no monitor it
    // stays empty and networkChanged is never connected.
    networkOnline_ = !services_.network->isOfflineNow();
    connect(services_.network, &NetworkStatusMonitor::changed, this, &DiffOverlayView::networkChanged);
  }
  // Initial lines are set directly; linesChanged fires only for later changes.
  diffLines_->setLines(model.lines());
  render();
}

// Monitors hold only a guarded pointer to the view, but are removed here so no shortcut reaches a
// view being destroyed.
DiffOverlayView::~DiffOverlayView() {
  removeKeyMonitors();
  dismissPanels();
}

void DiffOverlayView::dismissPanels() {
  if (menus_) menus_->dismissAll();
  dismissSegmentMenu();
}

void DiffOverlayView::toggleWritingStyleMenu() {
  if (menus_) menus_->toggleWritingStyleMenu(actionBar_->writingStyleButton());
}

void DiffOverlayView::toggleTraitsMenu() {
  if (menus_) menus_->toggleTraitsMenu(actionBar_->traitsButton());
}

void DiffOverlayView::installKeyMonitors() {
  // No input monitor leaves shortcuts off, and a second show does not install a second set.
  if (!services_.inputMonitor || localMonitor_ || globalMonitor_) return;
  QPointer<DiffOverlayView> self(this);
  if (services_.hotKeys) {
    shortcutGrab_ = std::make_unique<ReviewShortcutGrab>(*services_.hotKeys, [self](uint16_t keyCode, uint64_t flags) {
      // The answer is dropped: the grab has already taken the chord.
      if (self) self->actions_.handleKeyDown(keyCode, flags);
    });
  }
  // Keys on our own windows: taken when they are a shortcut.
  localMonitor_ = services_.inputMonitor->addLocalKeyDownMonitor([self](const platform::KeyDown& key) {
    // Returning true takes the key away from our window.
    return self && self->actions_.handleKeyDown(key.keyCode, key.modifierFlags);
  });
  // Keys going to other applications: only observed.
  // A grabbed chord is seen here too (the monitor reads raw input): the grab has acted on it.
  globalMonitor_ = services_.inputMonitor->addGlobalKeyDownMonitor([self](const platform::KeyDown& key) {
    // Without this check a grabbed chord would act twice, once through the grab and once here.
    if (!self || (self->shortcutGrab_ && self->shortcutGrab_->takes(key.keyCode, key.modifierFlags))) return;
    self->actions_.handleKeyDown(key.keyCode, key.modifierFlags);
  });
}

void DiffOverlayView::removeKeyMonitors() {
  localMonitor_.reset();
  globalMonitor_.reset();
  shortcutGrab_.reset();
}

void DiffOverlayView::networkChanged() {
  const bool online = !services_.network->isOfflineNow();
  // Repeated notices of the same state are ignored. Going online passes true; going offline passes
  // false, which the action ignores.
  if (networkOnline_ == online) return;
  networkOnline_ = online;
  actions_.autoRetryAfterReconnect(online);
}

void DiffOverlayView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  installKeyMonitors();
  // The menu buttons show with the view: the application in front and the chosen style may have
  // changed since it was last shown.
  if (menus_) {
    // Both buttons are refreshed on every show.
    menus_->writingStyleButtonAppeared();
    menus_->traitsButtonAppeared();
  }
}

void DiffOverlayView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  removeKeyMonitors();
  dismissPanels();
}

void DiffOverlayView::render() {
  if (!model_) return;
  const DiffOverlayViewModel& m = *model_;
  ReviewTitleRow::State title;
  title.title = m.title();
  title.isLiked = m.isLiked();
  // Read from the shared preference each time and also given to the diff lines below.
  title.showRemoved = actions_.showRemoved();
  title.didCopy = actions_.didCopy();
  title.copyWhenReady = actions_.copyWhenReady();
  title.isApplying = m.isApplying();
  title.isLoading = m.isContentLoading();
  title.isOffline = m.isOffline();
  title.finalTextEmpty = m.finalText().isEmpty();
  titleRow_->setState(title);

  // Hidden when there is no message; otherwise it shows the message with its kind.
  statusBox_->setVisible(m.statusMessage().has_value());
  if (m.statusMessage()) statusBox_->show(*m.statusMessage(), m.statusKind());
  // The diff is hidden while offline.
  diffArea_->setVisible(!m.isOffline());
  diffLines_->setShowRemoved(title.showRemoved);
  diffLines_->setLoading(m.isContentLoading());

  ReviewActionBar::State bar;
  const QString professionID = services_.traitState ? services_.traitState->selectedProfessionID() : QString();
  // Without a label function the raw profession id is shown.
  bar.writingStyleLabel = services_.professionLabel ? services_.professionLabel(professionID) : professionID;
  const std::set<QString> selected =
      services_.traitState ? services_.traitState->selectedTraitIDs() : std::set<QString>{};
  bar.traitsLabel =
      traitsSummary(selected, services_.orderedTraits ? services_.orderedTraits() : std::vector<DesiredWritingTrait>{},
                    maxShownTraits(containerWidth_));
  bar.writingStyleOpen = menus_ && menus_->isWritingStyleOpen();
  bar.traitsOpen = menus_ && menus_->isTraitsOpen();
  bar.isRetryableStatus = m.isRetryableStatus();
  bar.isOffline = m.isOffline();
  bar.isApplying = m.isApplying();
  bar.applyQueued = m.applyQueued();
  bar.applyFailed = m.applyFailed();
  actionBar_->setState(bar);
}

void DiffOverlayView::linesChanged() {
  if (!model_) return;
  diffLines_->setLines(model_->lines());
  // A piece that is gone (reverted, or replaced by a new rewrite) loses its open panel; the loop
  // checks every item of every line.
  if (activeSegmentId_) {
    bool found = false;
    for (const DiffLine& line : model_->lines()) {
      for (const DiffSegmentItem& item : line.items) found = found || item.id == *activeSegmentId_;
    }
    if (!found) dismissSegmentMenu();
  }
  // Any line change also ends the "Copied" mark.
  actions_.linesChanged();
}

void DiffOverlayView::setContentHeight(qreal height) {
  // Sub-pixel jitter is ignored, e.g. 120.3 to 120.6 leaves the height as it is.
  if (std::abs(height - contentHeight_) <= kHeightTolerance) return;
  contentHeight_ = height;
  // Rounded up so nothing is clipped, e.g. 120.2 gives 121 px.
  diffArea_->setFixedHeight(static_cast<int>(std::ceil(diffAreaHeight(contentHeight_))));
}

void DiffOverlayView::segmentTapped(const DiffSegmentItem& item) {
  // A second click on the active piece closes its panel.
  if (activeSegmentId_ == item.id) {
    dismissSegmentMenu();
    return;
  }
  showSegmentMenu(item, 0);
}

void DiffOverlayView::showSegmentMenu(const DiffSegmentItem& item, int attempt) {
  // A pending lookup for another piece is cancelled, so at most one is waiting.
  if (segmentMenuRetry_) segmentMenuRetry_->cancel();
  segmentMenuRetry_.reset();
  QPointer<DiffOverlayView> self(this);
  DiffSegmentView* anchor = diffLines_->segmentView(item.id);
  if (!anchor) {
    // The piece's row may still be in the making: look again shortly, then give up quietly.
    if (attempt >= kSegmentMenuLastAttempt) return;
    segmentMenuRetry_ = services_.actions.scheduler->after(kSegmentMenuRetryDelay, [self, item, attempt] {
      if (self) self->showSegmentMenu(item, attempt + 1);
    });
    return;
  }
  // The piece takes its active tint before the panel shows.
  activeSegmentId_ = item.id;
  diffLines_->setActiveSegmentId(item.id);
  // A piece with no original chunk gives the menu an empty string.
  const QString originalText = item.originalChunk.value_or(QString());
  const QUuid id = item.id;
  controllers_->segmentMenu.show(
      anchor, SubmenuWindowController::kPlacementBelow, 0,
      [self, originalText, id]() -> QWidget* {
        // The menu's action reverts the piece in the model, then closes the panel; a destroyed
        // view or model makes it do nothing.
        return new DiffSegmentActionMenu(originalText, [self, id] {
          if (!self || !self->model_) return;
          self->model_->replaceWithOriginal(id);
          self->controllers_->segmentMenu.dismiss();
        });
      },
      [self] {
        if (!self) return;
        self->activeSegmentId_.reset();
        self->diffLines_->setActiveSegmentId(std::nullopt);
      });
}

DiffSegmentActionMenu* DiffOverlayView::segmentMenu() const {
  SubmenuPanel* panel = controllers_->segmentMenu.window();
  // Null when no panel is open or its content is of another type.
  return panel ? qobject_cast<DiffSegmentActionMenu*>(panel->content()) : nullptr;
}

void DiffOverlayView::dismissSegmentMenu() {
  if (segmentMenuRetry_) segmentMenuRetry_->cancel();
  segmentMenuRetry_.reset();
  if (controllers_) controllers_->segmentMenu.dismiss();
  activeSegmentId_.reset();
  if (diffLines_) diffLines_->setActiveSegmentId(std::nullopt);
}

void DiffOverlayView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only the traits label depends on width, so render runs only when the card width changes.
  if (card_->width() != containerWidth_) {
    containerWidth_ = card_->width();
    render();
  }
}

void DiffOverlayView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half-pixel inset so the 1 px border lands on pixel centres.
  const QRectF card = QRectF(card_->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(card, kCardCornerRadius, kCardCornerRadius);
  // Two soft shadows below the card, where the desktop composites them.
  for (const auto& [offset, alpha] : {std::pair{20.0, 0.2 / 8}, std::pair{3.0, 0.1 / 2}}) {
    // Without translucency there is no padding, so no shadows are drawn.
    if (!services_.translucent) break;
    for (int spread = 1; spread <= 6; ++spread) {
      QPainterPath shadow;
      shadow.addRoundedRect(card.translated(0, offset * spread / 6).adjusted(-spread, -spread, spread, spread),
                            kCardCornerRadius + spread, kCardCornerRadius + spread);
      painter.fillPath(shadow, QColor::fromRgbF(0, 0, 0, alpha / 3));
    }
  }
  // Window colour first, then the glass effect over it, then a faint white border on top.
  painter.fillPath(shape, palette().color(QPalette::Window));
  GlassEffectView::paint(painter, shape, GlassEffectStyle::primaryPanel, palette());
  painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.15), 1));
  painter.drawPath(shape);
}

}  // namespace zq
