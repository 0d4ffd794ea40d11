#pragma once

#include <QAction>
#include <QObject>
#include <QPointer>
#include <memory>

#include "app/shell/StatusMenuBuilder.h"
#include "app/shell/StatusMenuServices.h"

class QMenu;

namespace zq {

namespace platform {
class NotificationCenter;
class Preferences;
class Workspace;
}  // namespace platform
class DeveloperToolsToggleFilter;
class StatusMenu;
class StatusMenuTarget;
class TooltipAnchorRegistry;
class TooltipChainManager;
class TooltipManager;

// The status item in the tray and its one menu: sets the item up, pops the menu at the icon on
// every activation, rebuilds the menu at each opening, reveals "Developer Tools" on Super+F11
// while it is open, and cleans up after it closes or another part takes over. Main thread only.
class StatusMenuController final : public QObject {
  Q_OBJECT

 public:
  struct Collaborators {
    StatusMenuTarget* target = nullptr;
    platform::Preferences* preferences = nullptr;
    platform::Workspace* workspace = nullptr;
    platform::NotificationCenter* notifications = nullptr;
    TooltipManager* tooltipManager = nullptr;
    TooltipChainManager* tooltipChainManager = nullptr;
    TooltipAnchorRegistry* tooltipAnchors = nullptr;
  };

  static const QString kToolTip;  // "Polish selected text"

  StatusMenuController(StatusMenuServices services, Collaborators collaborators, QObject* parent = nullptr);
  ~StatusMenuController() override;

  // Once, at start-up: the icon, its tool tip, the tour anchor, the menu and its first build.
  void setupStatusItem();
  // Empties the menu and fills it again; nothing before set-up or without a status item.
  void buildActionMenu();
  // What a click on the icon does: pops the menu up next to the icon, or closes it when open.
  void performClick();
  // Closes every open pop-up of the status menu.
  void cancelMenuTracking();
  // The clean-up after the menu closed or another part took over from it.
  void dismissAllSubmenus();

  // Menu delegate: each acts only for the status menu itself.
  void menuNeedsUpdate(QMenu* menu);
  void menuWillOpen(QMenu* menu);
  void menuDidClose(QMenu* menu);
  void installDeveloperToolsToggleMonitor();
  void removeDeveloperToolsToggleMonitor();
  void handleDeveloperToolsToggleKey();

  bool isSetUp() const { return menu_ != nullptr; }
  StatusMenu* menu() const;
  QAction* developerToolsMenuItem() const { return developerToolsMenuItem_; }
  bool isDeveloperToolsVisibleInCurrentMenuSession() const { return isDeveloperToolsVisible_; }
  bool isToggleMonitorInstalled() const { return toggleMonitor_ != nullptr; }
  const StatusMenuBuilder& builder() const { return builder_; }
  // Whether the menu or one of its submenus is on screen.
  bool isMenuOpen() const;

 private:
  void openHeaderLink();
  QList<StatusMenuPlacement::Screen> screens() const;

  StatusMenuServices services_;
  Collaborators collaborators_;
  StatusMenuBuilder builder_;
  std::unique_ptr<StatusMenu> menu_;
  QPointer<QAction> developerToolsMenuItem_;
  bool isDeveloperToolsVisible_ = false;
  bool isMenuCleanupInProgress_ = false;
  // Built for the opening that is about to start, so aboutToShow need not build it again.
  bool isBuiltForNextOpening_ = false;
  std::unique_ptr<DeveloperToolsToggleFilter> toggleMonitor_;
};

}  // namespace zq
