#pragma once

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "app/actionmenu/submenus/SubmenuServices.h"
#include "app/actionmenu/submenus/SubmenuStores.h"
#include "app/preferences/DesiredWritingTrait.h"
#include "app/review/DiffOverlayActions.h"
#include "platform/desktop/InputMonitor.h"

#include <memory>

class QScrollArea;

namespace zq {

namespace platform {
class NotificationCenter;
class HotKeyBackend;
}  // namespace platform

class DiffLinesView;
class ReviewShortcutGrab;
class DiffOverlayControllers;
class ReviewMenuPanels;
class NetworkStatusMonitor;
class DiffSegmentActionMenu;
class ReviewActionBar;
class ReviewStatusBox;
class ReviewTitleRow;
class TraitStateModel;

// The review window's content: title row, status or offline notice, the scrolling inline diff and
// the action bar, on a rounded translucent card. Reads the model, re-renders on its signals, and
// hands every press to DiffOverlayActions.
class DiffOverlayView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kOuterPadding = 60;
  static constexpr int kCardPadding = 10;
  static constexpr int kMaxCardWidth = 850;
  static constexpr int kSectionSpacing = 15;
  static constexpr int kColumnSpacing = 5;
  static constexpr qreal kCardCornerRadius = 10;
  static constexpr qreal kMinDiffHeight = 40;
  static constexpr qreal kMaxDiffHeight = 500;
  static constexpr qreal kHeightTolerance = 0.5;
  static constexpr qreal kDefaultContainerWidth = 480;
  // A clicked piece that has not been laid out yet is looked for again this often, this many times.
  static constexpr platform::Millis kSegmentMenuRetryDelay{30};
  static constexpr int kSegmentMenuLastAttempt = 8;

  struct Services {
    DiffOverlayActions::Services actions;
    TraitStateModel* traitState = nullptr;
    // The two shortcuts while the view is shown; none leaves them off.
    platform::InputMonitor* inputMonitor = nullptr;
    // The two shortcuts are also taken on the whole desktop while the view is shown, so that the
    // application in front never gets them; none leaves them to the monitors alone.
    platform::HotKeyBackend* hotKeys = nullptr;
    // The automatic retry when the network returns; none leaves it off.
    NetworkStatusMonitor* network = nullptr;
    // Whether the desktop composites window alpha; without it there is no room for shadows and
    // the card fills the window.
    bool translucent = true;
    // The visible traits, most used first for the current application.
    std::function<std::vector<DesiredWritingTrait>()> orderedTraits;
    // The label of a profession id (the store's selection when the id is unknown).
    std::function<QString(const QString& professionID)> professionLabel;
    // The submenu panels: the two menus of the action bar and the segment panel.
    SubmenuServices submenus;
    // What the writing menus read and store; with a trait state they open, else they do nothing.
    SubmenuStores submenuStores;
    // Where "OpenSendFeedback" goes; none drops the menus' suggestions.
    platform::NotificationCenter* notifications = nullptr;
  };

  static qreal diffAreaHeight(qreal contentHeight);
  static int maxShownTraits(qreal containerWidth);
  static QString traitsSummary(const std::set<QString>& selected, const std::vector<DesiredWritingTrait>& ordered,
                               int maxShown);

  DiffOverlayView(DiffOverlayViewModel& model, Services services, QWidget* parent = nullptr);
  ~DiffOverlayView() override;

  DiffOverlayActions& actions() { return actions_; }
  QWidget* card() const { return card_; }
  ReviewTitleRow* titleRow() const { return titleRow_; }
  ReviewStatusBox* statusBox() const { return statusBox_; }
  QScrollArea* diffArea() const { return diffArea_; }
  DiffLinesView* diffLines() const { return diffLines_; }
  ReviewActionBar* actionBar() const { return actionBar_; }
  DiffOverlayControllers& controllers() const { return *controllers_; }
  ReviewMenuPanels* menuPanels() const { return menus_; }
  // The shown segment panel's content, if one is open.
  DiffSegmentActionMenu* segmentMenu() const;
  qreal contentHeight() const { return contentHeight_; }

  // Clicking an added piece: opens its menu, or closes it on a second click.
  void segmentTapped(const DiffSegmentItem& item);
  void showSegmentMenu(const DiffSegmentItem& item, int attempt);
  void dismissSegmentMenu();
  std::optional<QUuid> activeSegmentId() const { return activeSegmentId_; }

  // The action bar's menu buttons.
  void toggleWritingStyleMenu();
  void toggleTraitsMenu();

  // The shortcut monitors live from the view's appearance to its disappearance.
  void installKeyMonitors();
  void removeKeyMonitors();
  bool hasKeyMonitors() const { return localMonitor_ || globalMonitor_; }
  const ReviewShortcutGrab* shortcutGrab() const { return shortcutGrab_.get(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void render();
  void dismissPanels();
  void linesChanged();
  void setContentHeight(qreal height);
  void networkChanged();

  QPointer<DiffOverlayViewModel> model_;
  Services services_;
  DiffOverlayActions actions_;
  QWidget* card_ = nullptr;
  ReviewTitleRow* titleRow_ = nullptr;
  ReviewStatusBox* statusBox_ = nullptr;
  QScrollArea* diffArea_ = nullptr;
  DiffLinesView* diffLines_ = nullptr;
  ReviewActionBar* actionBar_ = nullptr;
  DiffOverlayControllers* controllers_ = nullptr;
  ReviewMenuPanels* menus_ = nullptr;
  platform::WorkItemRef segmentMenuRetry_;
  std::optional<QUuid> activeSegmentId_;
  qreal contentHeight_ = 0;
  qreal containerWidth_ = kDefaultContainerWidth;
  platform::InputMonitor::Token localMonitor_;
  platform::InputMonitor::Token globalMonitor_;
  std::unique_ptr<ReviewShortcutGrab> shortcutGrab_;
  std::optional<bool> networkOnline_;
};

}  // namespace zq
