#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "app/actionmenu/FeedbackCategory.h"
#include "app/actionmenu/submenus/SubmenuStores.h"
#include "app/backend/UsageEventReporter.h"
#include "app/review/TraitStateMirror.h"

namespace zq {

class DiffOverlayActions;
class DiffOverlayControllers;
class SubmenuWindowController;
class TraitStateModel;
namespace platform {
class NotificationCenter;
}

// The review window's two menus: the writing style and the writing traits, each a submenu panel
// opened below its button by one press and closed by the next; opening one closes the other. The
// panels share the window's trait state, rerun the rewrite through the window's actions and hand
// suggestions to the send-feedback window.
class ReviewMenuPanels : public QObject {
  Q_OBJECT

 public:
  static constexpr double kTooltipMaxWidth = 220;

  struct Services {
    DiffOverlayControllers* controllers = nullptr;
    TraitStateModel* traitState = nullptr;
    DiffOverlayActions* actions = nullptr;
    platform::NotificationCenter* notifications = nullptr;
    SubmenuStores stores;
    UsageEventReporter events;
  };

  explicit ReviewMenuPanels(Services services, QObject* parent = nullptr);

  // A press of a menu button, which is also the panel's anchor.
  void toggleWritingStyleMenu(QWidget* anchor);
  void toggleTraitsMenu(QWidget* anchor);
  bool isWritingStyleOpen() const;
  bool isTraitsOpen() const;
  void dismissAll();

  // The menu buttons appeared: the application may have changed, and the writing style may have
  // been chosen elsewhere.
  void writingStyleButtonAppeared();
  void traitsButtonAppeared();

  QWidget* writingStylePanelContent(std::optional<double> availableHeight);
  QWidget* traitsPanelContent(std::optional<double> availableHeight);
  void refreshFromTraitsMenu();
  void suggestTrait();
  void openSendFeedback(FeedbackCategory category);

 Q_SIGNALS:
  // A panel opened or closed: the buttons' looks follow.
  void panelsChanged();

 private:
  enum class Menu { writingStyle, traits };
  void toggle(Menu menu, QWidget* anchor);
  SubmenuWindowController* controller(Menu menu) const;
  QWidget* chrome(QWidget* submenu, int width) const;

  Services services_;
  QPointer<DiffOverlayControllers> controllers_;
  // Shared with the panel contents, which may outlive this object until their deferred deletion.
  std::shared_ptr<TraitStateMirror> mirror_;
};

}  // namespace zq
