/*
 * Keeps at most one hover bubble on screen. show hides any previous bubble, builds the bubble and
 * its TooltipWindow, asks TooltipPositioner for a frame in placement space, converts it to
 * top-left coordinates, and sets the window's shape before ordering it front. It also remembers
 * the placement and the owner, which reposition and isShowingFor use. hide detaches the window,
 * orders it out, defers its deletion and resets all state. A file-level pointer holds the shared
 * instance, and an observer hides the bubble when the application resigns active.
 */
#include "app/tooltips/HoverTooltipManager.h"

#include "app/tooltips/TooltipNotificationNames.h"
#include "app/tooltips/TooltipPositioner.h"
#include "platform/desktop/Panels.h"
#include "platform/desktop/Screens.h"

namespace zq {

namespace {
// Not owned: the shared manager's destructor clears it only when it points at that manager.
HoverTooltipManager* sharedManager = nullptr;
}  // namespace

HoverTooltipManager::HoverTooltipManager(TooltipServices services, QObject* parent)
    : QObject(parent), services_(services) {
  Q_ASSERT(services_.scheduler && services_.notifications && services_.screens && services_.panels);
  // The observer captures a QPointer, so a notification after destruction does nothing.
  QPointer<HoverTooltipManager> self(this);
  resignObserver_ = services_.notifications->addObserver(TooltipNotificationNames::kApplicationDidResignActive,
                                                         [self](const platform::Notification&) {
                                                           if (self) self->hide();
                                                         });
}

HoverTooltipManager::~HoverTooltipManager() {
  if (sharedManager == this) sharedManager = nullptr;
  // The destructor deletes the window at once, unlike hide's deferred deletion; with no window,
  // data() is null and the delete does nothing.
  delete window_.data();
}

HoverTooltipManager* HoverTooltipManager::shared() { return sharedManager; }

void HoverTooltipManager::setShared(HoverTooltipManager* manager) { sharedManager = manager; }

void HoverTooltipManager::hideShared() {
  if (sharedManager) sharedManager->hide();
}

void HoverTooltipManager::show(const QString& text, HoverTooltipResolvedPlacement placement,
                               std::optional<double> bubblePadding, std::optional<double> maxWidth, QRectF anchorRect,
                               QWidget* anchorWindow, const void* owner) {
  // Hiding first resets the owner and schedules the old window's deletion, so only one bubble
  // exists at a time.
  hide();
  auto* bubble = new HoverTooltipBubble(text, bubblePadding, maxWidth);
  const QSize size = bubble->sizeHint();
  bubble->resize(size);
  const QRectF frame = TooltipPositioner::hoverFrame(*services_.screens, placement, std::nullopt, anchorRect, size);
  bubble_ = bubble;
  window_ = new TooltipWindow(bubble, *services_.panels, true);
  window_->resize(size);
  place(frame);
  window_->setShape(bubble->shape());
  attachIfVisible(anchorWindow);
  services_.panels->orderFront(*window_);
  currentPlacement_ = placement;
  owner_ = owner;
}

void HoverTooltipManager::reposition(QRectF anchorRect, QWidget* anchorWindow) {
  // A default-constructed rectangle counts as no anchor and leaves the bubble where it is.
  if (!window_ || anchorRect == QRectF() || !bubble_) return;
  // The origin moves; the size stays.
  place(TooltipPositioner::hoverFrame(*services_.screens, currentPlacement_, std::nullopt, anchorRect,
                                      bubble_->sizeHint()));
  attachIfVisible(anchorWindow);
}

void HoverTooltipManager::hide() {
  if (window_) {
    TooltipWindow* window = window_;
    // The window is detached from its anchor before it is ordered out.
    window->attach(nullptr);
    services_.panels->orderOut(*window);
    // Later: a bubble may be hidden from inside an event of the control it belongs to.
    window->deleteLater();
  }
  window_ = nullptr;
  bubble_ = nullptr;
  owner_ = nullptr;
  // After a hide, the remembered side always reads below.
  currentPlacement_ = HoverTooltipResolvedPlacement::below;
}

void HoverTooltipManager::place(const QRectF& frame) {
  const QRectF topLeft = services_.screens->toTopLeft(frame);
  // Only the frame's origin is used, rounded to whole pixels; the size is taken from the window.
  services_.panels->setFrame(*window_,
                             QRect(qRound(topLeft.x()), qRound(topLeft.y()), window_->width(), window_->height()));
}

void HoverTooltipManager::attachIfVisible(QWidget* anchorWindow) {
  // The window is attached only to a visible anchor window, and only when it is not attached to it
  // already.
  if (anchorWindow && anchorWindow->isVisible() && window_->attachedParent() != anchorWindow) {
    window_->attach(anchorWindow);
  }
}

}  // namespace zq
