/*
 * Owns the tray status item and its menu from set-up to clean-up. setupStatusItem sets the icon
 * and tool tip, registers a tour anchor that reads the tray's icon geometry, creates the
 * StatusMenu, connects its show and hide signals to the delegate methods, and builds it once. Each
 * activation reaches performClick, which either closes an open menu or rebuilds it, sizes it and
 * pops it up where StatusMenuPlacement puts it. While the menu is open, an application-wide event
 * filter toggles the Developer Tools item. On close, dismissAllSubmenus removes that filter, hides
 * the item, posts the dismiss-submenus notification and ends any tooltip or tour.
 */
#include "app/shell/StatusMenuController.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

#include "app/actionmenu/ActionMenuNotificationNames.h"
#include "app/shell/DeveloperToolsToggleFilter.h"
#include "app/shell/StatusItemAnchor.h"
#include "app/shell/StatusMenu.h"
#include "app/tooltips/TooltipAnchorRegistry.h"
#include "app/tooltips/TooltipChainManager.h"
#include "app/tooltips/TooltipManager.h"
#include "platform/desktop/Screens.h"
#include "platform/desktop/StatusItem.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/x11/Workspace.h"

namespace zq {

const QString StatusMenuController::kToolTip = QStringLiteral("Polish selected text");

namespace {

// Walks up the QObject parent chain, so a submenu counts as inside `root` when `root` is any of
// its ancestors; `root` itself also counts, and a null widget does not.
bool isWithin(const QWidget* widget, const QMenu* root) {
  for (const QObject* object = widget; object; object = object->parent()) {
    if (object == root) return true;
  }
  return false;
}

}  // namespace

StatusMenuController::StatusMenuController(StatusMenuServices services, Collaborators collaborators, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      collaborators_(collaborators),
      builder_(services_, *collaborators_.target, *collaborators_.preferences) {
  // Every collaborator must be set: the builder above dereferences target and preferences while it
  // is constructed, and the others are later used without null checks.
  Q_ASSERT(collaborators_.target && collaborators_.preferences && collaborators_.workspace &&
           collaborators_.notifications && collaborators_.tooltipManager && collaborators_.tooltipChainManager &&
           collaborators_.tooltipAnchors);
}

// Removing the filter first means qApp holds no pointer to a filter that toggleMonitor_ is about
// to free; disconnecting keeps the menu's signals from reaching this controller while its members
// are destroyed.
StatusMenuController::~StatusMenuController() {
  removeDeveloperToolsToggleMonitor();
  if (menu_) menu_->disconnect(this);
}

StatusMenu* StatusMenuController::menu() const { return menu_.get(); }

void StatusMenuController::setupStatusItem() {
  platform::StatusItem* item = services_.statusItem;
  // With no status item this does nothing; a second call finds menu_ already set, so set-up runs
  // at most once.
  if (!item || menu_) return;
  item->setIcon(StatusMenuBuilder::statusItemIconImage(services_.iconCandidates));
  item->setToolTip(kToolTip);
  // The icon is no widget of ours: the tours ask the tray where it is. A tray that gives no
  // geometry (or one on no screen) answers nothing, and the tour's own fallbacks apply.
  const platform::Screens* screens = services_.screens;
  // The provider keeps raw `item` and `screens` pointers, so both must outlive any use the
  // registry makes of it.
  collaborators_.tooltipAnchors->registerRectProvider(
      TooltipAnchorID::menuBarStatusItem, [item, screens]() -> std::optional<QRect> {
        const std::optional<QRect> geometry = item->iconGeometry();
        if (!geometry || geometry->isEmpty()) return std::nullopt;
        if (screens && !StatusItemAnchor::fromTrayGeometry(*geometry, *screens)) return std::nullopt;
        return geometry;
      });

  // The menu gets a function that reads the icon geometry at each call, not a value taken now.
  menu_ = std::make_unique<StatusMenu>(StatusMenuBuilder::kMenuTitle, [item]() { return item->iconGeometry(); });
  // The menu is rebuilt first (unless performClick has just done it) and the filter installed
  // second, so the filter's hiding applies to the freshly built Developer Tools action.
  connect(menu_.get(), &QMenu::aboutToShow, this, [this]() {
    menuNeedsUpdate(menu_.get());
    menuWillOpen(menu_.get());
  });
  connect(menu_.get(), &QMenu::aboutToHide, this, [this]() { menuDidClose(menu_.get()); });
  buildActionMenu();

  connect(item, &platform::StatusItem::activated, this, [this]() { performClick(); });
  // The item is shown even without a tray; the log line only records that case.
  if (!item->isTrayAvailable()) {
    logLine("[ZQ-Mac] No system tray yet; the Zenquill menu appears once a tray is running");
  }
  item->show();
}

void StatusMenuController::buildActionMenu() {
  if (!services_.statusItem || !menu_) return;
  // The returned action is held in a QPointer, which reads null if the action is destroyed.
  developerToolsMenuItem_ = builder_.buildActionMenu(*menu_, [this]() { openHeaderLink(); });
}

void StatusMenuController::openHeaderLink() {
  // Strict parsing: an address that is invalid or has no scheme opens nothing, with no message.
  const QUrl url(services_.productSiteAddress, QUrl::StrictMode);
  if (url.isValid() && !url.scheme().isEmpty()) collaborators_.workspace->openURL(url);
}

QList<StatusMenuPlacement::Screen> StatusMenuController::screens() const {
  // The sources are tried in order: screenAreas, then the platform screens converted to top-left
  // space, and last the screens Qt reports.
  if (services_.screenAreas) return services_.screenAreas();
  QList<StatusMenuPlacement::Screen> screens;
  if (services_.screens) {
    // The menu is a window: placed in Qt's top-left space, like the icon's rectangle.
    for (const platform::ScreenInfo& screen : services_.screens->screens()) {
      screens.append({services_.screens->toTopLeft(screen.frame).toRect(),
                      services_.screens->toTopLeft(screen.visibleFrame).toRect()});
    }
    return screens;
  }
  for (QScreen* screen : QGuiApplication::screens()) {
    screens.append({screen->geometry(), screen->availableGeometry()});
  }
  return screens;
}

bool StatusMenuController::isMenuOpen() const {
  if (!menu_) return false;
  if (menu_->isVisible()) return true;
  // When menu_ itself is not visible, an active popup that descends from it still counts as open.
  const QWidget* popup = QApplication::activePopupWidget();
  return popup && isWithin(popup, menu_.get());
}

void StatusMenuController::performClick() {
  platform::StatusItem* item = services_.statusItem;
  if (!item || !menu_) return;
  // A click while the menu or a submenu is open closes it rather than opening it again.
  if (isMenuOpen()) {
    cancelMenuTracking();
    return;
  }
  buildActionMenu();
  // The flag is set only around popUp, so the aboutToShow handler skips a second rebuild; once it
  // is reset, any other showing rebuilds as usual.
  isBuiltForNextOpening_ = true;
  // Polishing and adjusting the size before reading sizeHint make the size include the
  // just-rebuilt items, so placement near screen edges uses the real size.
  menu_->ensurePolished();
  menu_->adjustSize();
  const QPoint topLeft =
      StatusMenuPlacement::topLeft(menu_->sizeHint(), item->iconGeometry(), item->pointerPosition(), screens());
  item->popUp(*menu_, topLeft);
  isBuiltForNextOpening_ = false;
}

void StatusMenuController::cancelMenuTracking() {
  if (!menu_) return;
  // Submenus first, innermost first, then the menu itself.
  while (QWidget* popup = QApplication::activePopupWidget()) {
    // The loop stops at the menu itself or at a popup that does not belong to it, so another
    // part's popup is never closed; the active popup is read again after each close.
    if (popup == menu_.get() || !isWithin(popup, menu_.get())) break;
    popup->close();
  }
  if (menu_->isVisible()) menu_->close();
}

void StatusMenuController::menuNeedsUpdate(QMenu* menu) {
  // Each delegate method ignores every QMenu other than the status menu.
  if (!menu_ || menu != menu_.get()) return;
  if (!isBuiltForNextOpening_) buildActionMenu();
}

void StatusMenuController::menuWillOpen(QMenu* menu) {
  if (!menu_ || menu != menu_.get()) return;
  installDeveloperToolsToggleMonitor();
}

void StatusMenuController::menuDidClose(QMenu* menu) {
  if (!menu_ || menu != menu_.get()) return;
  dismissAllSubmenus();
}

void StatusMenuController::installDeveloperToolsToggleMonitor() {
  // Each opening starts with Developer Tools hidden; the filter is created once and then reused
  // for as long as it stays installed.
  isDeveloperToolsVisible_ = false;
  if (developerToolsMenuItem_) developerToolsMenuItem_->setVisible(false);
  if (toggleMonitor_) return;
  // The callback keeps only a QPointer, so a key that arrives after the controller is destroyed
  // does nothing.
  QPointer<StatusMenuController> self(this);
  toggleMonitor_ = std::make_unique<DeveloperToolsToggleFilter>([self]() {
    if (self) self->handleDeveloperToolsToggleKey();
  });
  qApp->installEventFilter(toggleMonitor_.get());
}

void StatusMenuController::removeDeveloperToolsToggleMonitor() {
  if (!toggleMonitor_) return;
  // At shutdown qApp may already be null; the filter is freed either way.
  if (qApp) qApp->removeEventFilter(toggleMonitor_.get());
  toggleMonitor_.reset();
}

void StatusMenuController::handleDeveloperToolsToggleKey() {
  // Each key press flips visibility: the first press in a session shows the item, the second hides
  // it again.
  isDeveloperToolsVisible_ = !isDeveloperToolsVisible_;
  logLine(QStringLiteral("[ZQ-Mac] Developer Tools toggle shortcut fired (Super+F11). visible=") +
          (isDeveloperToolsVisible_ ? QStringLiteral("true") : QStringLiteral("false")));
  if (developerToolsMenuItem_) developerToolsMenuItem_->setVisible(isDeveloperToolsVisible_);
}

void StatusMenuController::dismissAllSubmenus() {
  // A nested call made during the clean-up returns at once, so the notification is posted once per
  // clean-up.
  if (isMenuCleanupInProgress_) return;
  isMenuCleanupInProgress_ = true;
  removeDeveloperToolsToggleMonitor();
  isDeveloperToolsVisible_ = false;
  if (developerToolsMenuItem_) developerToolsMenuItem_->setVisible(false);
  logLine("[ZQ-Mac] Action Menu closed — dismissing all submenus");
  collaborators_.notifications->post(ActionMenuNotificationNames::kActionMenuDismissAllSubmenus);
  // The manager's own dismissal closes the window and clears its state; nothing here may mark it
  // as dismissing beforehand, or that dismissal would return at once and leave it stuck.
  collaborators_.tooltipManager->dismiss();
  // The active tour is cancelled after the tooltip manager has dismissed its own window.
  collaborators_.tooltipChainManager->cancelActiveChain();
  isMenuCleanupInProgress_ = false;
}

}  // namespace zq
