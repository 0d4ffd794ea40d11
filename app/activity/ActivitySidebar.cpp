/*
 * Draws the sidebar's rows and carries out their actions. The constructor wires an ActivityLoader
 * whose results go to the shared ActivityWindowState. The state's itemsChanged signal rebuilds
 * every row from ActivityModel::sidebarLists, while selectionChanged only moves the highlight.
 * Reloads are requested on show when the state holds no items, on each refresh notification, after
 * a delete, and from the action of a row without history. The Other Apps expansion and the popover
 * flag live in this class, so they survive rebuilds.
 */
#include "app/activity/ActivitySidebar.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "app/actionmenu/ActionMenuNotificationNames.h"
#include "app/actionmenu/FeedbackCategory.h"
#include "app/activity/ActivityColors.h"
#include "app/activity/ActivityHoverHelp.h"
#include "app/activity/ActivityNotificationNames.h"
#include "app/activity/SidebarListItem.h"
#include "app/activity/SidebarSectionHeader.h"
#include "app/preferences/LocalRewriteStore.h"
#include "app/ui/AnimatedValue.h"
#include "app/ui/SymbolImage.h"
#include "app/ui/SystemFont.h"
#include "platform/x11/Workspace.h"

namespace zq {

const QString ActivitySidebar::kTitle = QStringLiteral("Your Polish Activity");

namespace {

// Row geometry: each button is kRowHeight tall plus its top padding, and its hover fill is inset
// kRowPadding from both sides.
constexpr int kRowHeight = 26;
constexpr int kRowPadding = 10;
constexpr qreal kRowRadius = 5;
constexpr int kOtherAppsTopPadding = 5;
constexpr int kOtherAppsPixelSize = 12;
constexpr int kFooterPixelSize = 13;
constexpr int kFooterIconBox = 16;
constexpr int kFooterSpacing = 5;
// The expand spring, as an ease of about its settle time.
constexpr int kExpandAnimationMs = 300;
// Chevron rotation in degrees when the group is open; 0 leaves it pointing right, and 90 turns it
// clockwise to point down.
constexpr qreal kChevronDown = 90;

// A plain row button with the sidebar's rounded hover fill.
class SidebarButton : public QAbstractButton {
 public:
  // The height includes topPadding, so the Other Apps row gets space above it while its drawn row
  // stays 26 pixels; a topPadding of 5 gives a 31-pixel button.
  explicit SidebarButton(int topPadding, QWidget* parent) : QAbstractButton(parent), topPadding_(topPadding) {
    setFixedHeight(kRowHeight + topPadding);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
  }
  bool isHovering() const { return hovering_; }

 protected:
  // The hover rectangle sits below topPadding and is inset kRowPadding on each side; at a width of
  // 200 it spans x 10 to 190.
  QRectF rowRect() const { return QRectF(kRowPadding, topPadding_, width() - 2 * kRowPadding, kRowHeight); }
  void enterEvent(QEnterEvent* event) override {
    QAbstractButton::enterEvent(event);
    hovering_ = true;
    update();
  }
  void leaveEvent(QEvent* event) override {
    QAbstractButton::leaveEvent(event);
    hovering_ = false;
    update();
  }
  // Draws nothing unless the pointer is over the button; subclasses call it first, so text and
  // icons paint over the fill.
  void paintHover(QPainter& painter) {
    if (!hovering_) return;
    QPainterPath shape;
    shape.addRoundedRect(rowRect(), kRowRadius, kRowRadius);
    painter.fillPath(shape, ActivityColors::hoverFill().resolve(palette()));
  }

 private:
  int topPadding_;
  bool hovering_ = false;
};

// "Other Apps" and its chevron, which turns down while the group is open.
class OtherAppsRow : public SidebarButton {
 public:
  // The angle starts at its final value without animation, so a row built during a rebuild while
  // the group is open already shows the chevron down; the callback repaints the row.
  explicit OtherAppsRow(bool expanded, QWidget* parent)
      : SidebarButton(kOtherAppsTopPadding, parent),
        angle_(
            expanded ? kChevronDown : 0, [this] { update(); }, this) {
    setText(QStringLiteral("Other Apps"));
  }
  // When animated, the chevron eases to the new angle with a slight overshoot (OutBack) over
  // kExpandAnimationMs; otherwise it jumps straight there.
  void setExpanded(bool expanded, bool animated) {
    if (animated) {
      angle_.animateTo(expanded ? kChevronDown : 0, kExpandAnimationMs, QEasingCurve::OutBack);
    } else {
      angle_.jumpTo(expanded ? kChevronDown : 0);
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintHover(painter);
    // The text box is inset a second kRowPadding inside the hover fill; at a width of 200 it spans
    // x 20 to 180.
    const QRectF row = rowRect().adjusted(kRowPadding, 0, -kRowPadding, 0);
    const QColor ink = ActivityColors::ink(ActivityColors::kSecondaryText).resolve(palette());
    painter.setFont(SystemFont::ofSize(kOtherAppsPixelSize, QFont::DemiBold));
    painter.setPen(ink);
    painter.drawText(row, Qt::AlignVCenter | Qt::AlignLeft, text());
    const QPixmap chevron = symbolImage(QStringLiteral("chevron.right"), kOtherAppsPixelSize, ink, devicePixelRatioF());
    const QSizeF size = chevron.deviceIndependentSize();
    // Moves the origin to the chevron's centre, with its right edge on the text box's right edge,
    // so the rotation spins the chevron in place rather than around the row's corner.
    painter.translate(row.right() - size.width() / 2, row.center().y());
    painter.rotate(angle_.value());
    painter.drawPixmap(QPointF(-size.width() / 2, -size.height() / 2), chevron);
  }

 private:
  AnimatedValue angle_;
};

// "Send Feedback" at the foot of the sidebar.
class SidebarFooterItem : public SidebarButton {
 public:
  SidebarFooterItem(const QString& iconName, const QString& title, QWidget* parent)
      : SidebarButton(0, parent), iconName_(iconName) {
    setText(title);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintHover(painter);
    const QRectF row = rowRect().adjusted(kRowPadding, 0, -kRowPadding, 0);
    const QColor ink = ActivityColors::ink(ActivityColors::kPrimaryText).resolve(palette());
    const QPixmap icon = symbolImage(iconName_, kFooterPixelSize, ink, devicePixelRatioF());
    const QSizeF size = icon.deviceIndependentSize();
    // A 16-pixel square at the text box's left edge, centred vertically. The icon is centred in it
    // whatever its own size, and the title starts kFooterIconBox + kFooterSpacing = 21 pixels
    // further right.
    const QRectF box(row.left(), row.center().y() - kFooterIconBox / 2.0, kFooterIconBox, kFooterIconBox);
    painter.drawPixmap(QPointF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2), icon);
    painter.setFont(SystemFont::ofSize(kFooterPixelSize));
    painter.setPen(ink);
    painter.drawText(row.adjusted(kFooterIconBox + kFooterSpacing, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
  }

 private:
  QString iconName_;
};

}  // namespace

ActivitySidebar::ActivitySidebar(ActivityWindowState& state, ActivityServices& services, QWidget* parent)
    : QWidget(parent), state_(state), services_(services) {
  // The loader receives only the services it needs, and its callback passes each result to the
  // shared state.
  ActivityLoader::Services loaderServices;
  loaderServices.scheduler = services_.scheduler;
  loaderServices.store = services_.store;
  loaderServices.makeDesktopEntries = services_.makeDesktopEntries;
  loaderServices.catalogueSection = services_.catalogueSection;
  loaderServices.drawIcon = services_.drawIcon;
  loaderServices.workerMode = services_.workerMode;
  loader_ = std::make_unique<ActivityLoader>(
      std::move(loaderServices), [this](LoadedActivity loaded) { state_.applyLoadedItems(std::move(loaded)); });

  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, kTopPadding, 0, 0);
  column_->setSpacing(kBlockSpacing);
  header_ = new SidebarSectionHeader(
      kTitle, 0, [this] { togglePrivacyInfo(); }, [this] { openPrivacyPolicy(); }, this);
  // Keeps the flag in step when the popover closes through a click elsewhere, so the next press of
  // the information button opens it again.
  connect(header_, &SidebarSectionHeader::popoverDismissed, this, [this] { isPrivacyPopoverPresented_ = false; });
  column_->addWidget(header_);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  // The content resizes with the viewport, and neither draws a background, so the window's glass
  // shows through.
  scroll->viewport()->setAutoFillBackground(false);
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  list_ = new QVBoxLayout(content);
  list_->setContentsMargins(0, 0, 0, kListBottomPadding);
  list_->setSpacing(0);
  // A trailing stretch keeps the rows packed at the top; rebuildList removes it and adds a new one
  // after the rows.
  list_->addStretch(1);
  scroll->setWidget(content);
  content->setAutoFillBackground(false);
  column_->addWidget(scroll, 1);
  auto* footer = new SidebarFooterItem(QStringLiteral("paperplane"), QStringLiteral("Send Feedback"), this);
  ActivityHoverHelp::below(*footer, QStringLiteral("Send feedback to Zenquill"));
  connect(footer, &QAbstractButton::clicked, this, [this] { sendFeedback(); });
  footer_ = footer;
  // The layout already puts kBlockSpacing between the scroll area and the footer, so the spacer
  // adds only the difference needed to reach kFooterTopPadding: 15 − 5 = 10.
  column_->addSpacing(kFooterTopPadding - kBlockSpacing);
  column_->addWidget(footer_);
  column_->addSpacing(kFooterBottomPadding);

  connect(&state_, &ActivityWindowState::itemsChanged, this, [this] { rebuildList(); });
  connect(&state_, &ActivityWindowState::selectionChanged, this, [this] { refreshSelection(); });
  // Without a notification centre, no refresh observer is added, and reloads come only from this
  // class's own calls.
  if (services_.notifications) {
    refreshToken_ = services_.notifications->addObserver(ActivityNotificationNames::kActivityWindowRefresh,
                                                         [this](const platform::Notification&) { reloadActivity(); });
  }
  // Builds rows at once from whatever the state already holds.
  rebuildList();
}

void ActivitySidebar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Loads on show only when the state is empty; a window that already has items reloads through
  // the refresh notification that each show posts.
  loadIfEmpty();
}

void ActivitySidebar::loadIfEmpty() {
  if (state_.items().isEmpty()) reloadActivity();
}

void ActivitySidebar::reloadActivity() { loader_->reload(); }

// Linear search in row order; returns the first row with that identifier, or null.
SidebarListItem* ActivitySidebar::rowFor(const QString& bundleId) const {
  for (SidebarListItem* row : rows_) {
    if (row->item().bundleId == bundleId) return row;
  }
  return nullptr;
}

void ActivitySidebar::rebuildList() {
  // Rows can be running their own handlers when a result lands; they go on a later turn.
  for (SidebarListItem* row : rows_) {
    row->hide();
    row->deleteLater();
  }
  rows_.clear();
  if (otherApps_) {
    otherApps_->hide();
    otherApps_->deleteLater();
    otherApps_ = nullptr;
  }
  while (list_->count() > 0) delete list_->takeAt(0);
  // The badge is recomputed from the current items on every rebuild.
  header_->setBadgeCount(ActivityModel::totalBadgeCount(state_.items()));

  QWidget* content = list_->parentWidget();
  const ActivityModel::SidebarLists lists = ActivityModel::sidebarLists(state_.items(), services_.catalogueSection);
  const std::optional<QString>& selected = state_.selectedAppId();
  // Each row captures the item by value, so its handlers keep working after the state's list is
  // replaced. A row with history deletes that history from its second handler; a row without
  // history only reloads.
  auto addRow = [&](const ActivityItem& item, bool hasHistory) {
    auto* row = new SidebarListItem(
        item, selected && *selected == item.bundleId, [this, item] { selectItem(item); },
        [this, item, hasHistory] {
          if (hasHistory) {
            deleteHistory(item);
          } else {
            reloadActivity();
          }
        },
        services_, content);
    rows_ << row;
    list_->addWidget(row);
  };
  // Order: rows with history, then the main applications, then the Other Apps header followed by
  // its rows; rows_ follows the same order.
  for (const ActivityItem& item : lists.history) addRow(item, true);
  for (const ActivityItem& item : lists.mainApps) addRow(item, false);
  if (!lists.otherApps.isEmpty()) {
    auto* other = new OtherAppsRow(isOtherAppsExpanded_, content);
    connect(other, &QAbstractButton::clicked, this, [this] { toggleOtherApps(); });
    otherApps_ = other;
    list_->addWidget(other);
    for (const ActivityItem& item : lists.otherApps) {
      addRow(item, false);
      // Hidden until the group is open; rows_.last() is the row just added.
      rows_.last()->setVisible(isOtherAppsExpanded_);
    }
  }
  list_->addStretch(1);
}

void ActivitySidebar::refreshSelection() {
  // Rows keep their hover and swipe; only the highlight moves.
  const std::optional<QString>& selected = state_.selectedAppId();
  // Every row is updated, so at most one row is highlighted, and none when nothing is selected.
  for (SidebarListItem* row : rows_) row->setSelected(selected && *selected == row->item().bundleId);
}

void ActivitySidebar::selectItem(const ActivityItem& item) { state_.select(item.bundleId); }

void ActivitySidebar::deleteHistory(const ActivityItem& item) {
  // The unknown group maps to no host; any other identifier is the host whose rewrites are
  // deleted.
  const std::optional<QString> host =
      item.bundleId == ActivityModel::kUnknownHostKey ? std::nullopt : std::optional<QString>(item.bundleId);
  // Without a store nothing is deleted, but the list still reloads.
  if (!services_.store) return reloadActivity();
  // The store's callback may run after the sidebar is gone, and the QPointer turns that case into
  // a no-op.
  QPointer<ActivitySidebar> self(this);
  services_.store->deleteRewrites(host, [self] {
    if (self) self->reloadActivity();
  });
}

void ActivitySidebar::toggleOtherApps() {
  const bool expanding = !isOtherAppsExpanded_;
  // The event reports the new state: "on" when opening and "off" when closing.
  services_.events.send(QStringLiteral("activity_window_other_apps_toggled"), ActivityEvents::kSidebar,
                        QStringLiteral("other_apps_toggle"), QStringLiteral("toggle"),
                        {{QStringLiteral("state"), expanding ? QStringLiteral("on") : QStringLiteral("off")}});
  isOtherAppsExpanded_ = expanding;
  // otherApps_ is only ever set to an OtherAppsRow in rebuildList, which makes the cast valid; it
  // is null when there are no other applications.
  if (auto* other = static_cast<OtherAppsRow*>(otherApps_)) other->setExpanded(expanding, true);
  // The lists are recomputed from the current items rather than stored. Matching rows are shown or
  // hidden without a rebuild, so they keep their state.
  const ActivityModel::SidebarLists lists = ActivityModel::sidebarLists(state_.items(), services_.catalogueSection);
  for (const ActivityItem& item : lists.otherApps) {
    if (SidebarListItem* row = rowFor(item.bundleId)) row->setVisible(expanding);
  }
}

void ActivitySidebar::togglePrivacyInfo() {
  // The flag flips here, and the header shows or hides the popover accordingly; the event is sent
  // only when the popover opens.
  const bool opening = !isPrivacyPopoverPresented_;
  isPrivacyPopoverPresented_ = opening;
  header_->setPopoverPresented(opening);
  if (opening) {
    services_.events.send(QStringLiteral("activity_window_sidebar_privacy_info_opened"), ActivityEvents::kSidebar,
                          QStringLiteral("privacy_info"), QStringLiteral("icon_button"));
  }
}

void ActivitySidebar::openPrivacyPolicy() {
  services_.events.send(QStringLiteral("activity_window_sidebar_privacy_learn_more_pressed"), ActivityEvents::kSidebar,
                        QStringLiteral("privacy_learn_more"), QStringLiteral("button"));
  // StrictMode rejects a malformed address. An invalid or scheme-less address, or a missing
  // workspace, opens nothing, although the event has already been sent.
  const QUrl url(services_.privacyPolicyAddress, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty() || !services_.workspace) return;
  services_.workspace->openURL(url);
}

void ActivitySidebar::sendFeedback() {
  services_.events.send(QStringLiteral("activity_window_send_feedback_pressed"), ActivityEvents::kSidebarFooter,
                        QStringLiteral("send_feedback"), QStringLiteral("button"));
  if (services_.notifications) {
    // Posts with FeedbackCategory::bug as the notification's object, which the shell receives as
    // the form's category.
    services_.notifications->post(ActivityNotificationNames::kOpenSendFeedback, FeedbackCategory::bug);
  }
}

}  // namespace zq
