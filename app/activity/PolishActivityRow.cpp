/*
 * A row for one stored rewrite: the local time on the left and the entry's diff lines in a column
 * on the right. An action bar floats over the top-right corner, outside any layout. The bar is
 * built on first need, once the row is hovered or its entry is liked, and refreshButtons then
 * drives its look from the hover, copy, show-removed and like flags. Copy and the show-removed
 * toggle act at once. Delete goes through a confirmation alert and like goes through the store,
 * and both wait for a posted refresh to bring a new entry through setEntry.
 */
#include "app/activity/PolishActivityRow.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/activity/ActivityColors.h"
#include "app/activity/ActivityDiffLineView.h"
#include "app/activity/ActivityHoverHelp.h"
#include "app/activity/ActivityIconButton.h"
#include "app/activity/ActivityLabel.h"
#include "app/activity/ActivityModel.h"
#include "app/activity/ActivityNotificationNames.h"
#include "app/preferences/LocalRewriteStore.h"
#include "app/ui/SystemFont.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Preferences.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

const QString PolishActivityRow::kShowRemovedKey = QStringLiteral("zq.diff.showStrikethroughs");
const QString PolishActivityRow::kTimeFormat = QStringLiteral("h:mm AP");
const QString PolishActivityRow::kDeleteAlertTitle = QStringLiteral("Delete Rewrite Entry?");
const QString PolishActivityRow::kDeleteAlertMessage =
    QStringLiteral("This permanently removes this rewrite from Activity history.");

namespace {

// A hidden like button still holds its width in the bar, so the hover buttons stay put whether or
// not it is showing.
void keepPlaceWhenHidden(QWidget& widget) {
  QSizePolicy policy = widget.sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  widget.setSizePolicy(policy);
}

}  // namespace

bool PolishActivityRow::showRemovedPreference(const platform::Preferences& preferences) {
  // A missing value reads as true, so removed text shows until the person turns it off.
  return preferences.boolValue(kShowRemovedKey).value_or(true);
}

PolishActivityRow::PolishActivityRow(const PolishActivityEntry& entry, ActivityServices& services, QWidget* parent)
    : QWidget(parent), entry_(entry), services_(services) {
  // Without a preferences service the row keeps its member default.
  if (services_.preferences) showRemoved_ = showRemovedPreference(*services_.preferences);
  setAttribute(Qt::WA_Hover);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Diff lines wrap, so the row's height depends on its width; heightForWidth below answers from
  // the layout.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);

  auto* content = new QHBoxLayout(this);
  content->setContentsMargins(kHorizontalPadding, 0, kHorizontalPadding, kBottomPadding);
  content->setSpacing(kSpacing);
  time_ = new ActivityLabel(timeText(), kFontPixelSize, QFont::Normal,
                            ActivityColors::ink(ActivityColors::kSecondaryText), this);
  time_->setFixedWidth(kTimeWidth);
  time_->setContentsMargins(0, kContentTopPadding, 0, 0);
  time_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  content->addWidget(time_, 0, Qt::AlignTop);
  column_ = new QWidget(this);
  lines_ = new QVBoxLayout(column_);
  lines_->setContentsMargins(0, kContentTopPadding, 0, 0);
  lines_->setSpacing(kLineSpacing);
  lines_->setAlignment(Qt::AlignTop);
  content->addWidget(column_, 1);

  rebuildLines();
  refreshButtons();
}

void PolishActivityRow::setEntry(const PolishActivityEntry& entry) {
  // Only a change in rewritten text or in the number of diff lines rebuilds the line widgets; a
  // like change alone keeps them and refreshes the buttons.
  const bool sameText = entry.rewrittenText == entry_.rewrittenText && entry.lines.size() == entry_.lines.size();
  entry_ = entry;
  time_->setText(timeText());
  if (!sameText) rebuildLines();
  refreshButtons();
}

QString PolishActivityRow::timeText() const {
  // The person's locale names the day period; QDateTime::toString would always write English.
  return QLocale().toString(entry_.timestamp.toTimeZone(services_.timeZone), kTimeFormat);
}

void PolishActivityRow::sendEvent(const QString& event, const QString& control, const QString& controlType,
                                  std::optional<QString> state) const {
  // Every event carries the rewrite ID; state is added only when given.
  QMap<QString, QString> extras{{QStringLiteral("rewriteId"), QString::number(entry_.rewriteId)}};
  if (state) extras.insert(QStringLiteral("state"), *state);
  services_.events.send(event, ActivityEvents::kEntryCard, control, controlType, extras);
}

void PolishActivityRow::setShowRemoved(bool showRemoved) {
  if (showRemoved == showRemoved_) return;
  showRemoved_ = showRemoved;
  rebuildLines();
  refreshButtons();
}

void PolishActivityRow::rebuildLines() {
  // Takes items from the front until the layout is empty, deleting each widget with its layout
  // item.
  while (QLayoutItem* item = lines_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const DiffLine& line : ActivityModel::visibleLines(entry_.lines, showRemoved_)) {
    lines_->addWidget(new ActivityDiffLineView(line, showRemoved_, column_));
  }
  // Lets the enclosing layout ask again for the row's height now that the lines changed.
  updateGeometry();
}

// Counts layout items, which are exactly the line widgets added by rebuildLines.
int PolishActivityRow::visibleLineCount() const { return lines_->count(); }

void PolishActivityRow::ensureActions() {
  if (actions_) return;
  // Parented to the row but kept out of its layout; placeActions gives it its frame.
  actions_ = new QWidget(this);
  auto* bar = new QHBoxLayout(actions_);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(kActionSpacing);
  hoverCluster_ = new QWidget(actions_);
  auto* cluster = new QHBoxLayout(hoverCluster_);
  cluster->setContentsMargins(0, 0, 0, 0);
  cluster->setSpacing(kActionSpacing);
  copy_ = new ActivityIconButton(
      QStringLiteral("doc.on.doc"), false, std::nullopt, [this] { copyPolishedText(); }, hoverCluster_);
  showRemovedButton_ = new ActivityIconButton(
      QStringLiteral("strikethrough"), showRemoved_, std::nullopt, [this] { toggleShowRemoved(); }, hoverCluster_);
  delete_ = new ActivityIconButton(
      QStringLiteral("trash"), false, std::nullopt, [this] { requestDelete(DeleteSource::button); }, hoverCluster_);
  delete_->setAccessibleName(QStringLiteral("Delete rewrite"));
  ActivityHoverHelp::below(*delete_, QStringLiteral("Delete this rewrite"));
  cluster->addWidget(copy_);
  cluster->addWidget(showRemovedButton_);
  cluster->addWidget(delete_);
  like_ = new ActivityIconButton(
      QStringLiteral("hand.thumbsup"), false, std::nullopt, [this] { toggleLike(); }, actions_);
  keepPlaceWhenHidden(*like_);
  bar->addWidget(hoverCluster_);
  bar->addWidget(like_);
  // A child made after its parent is shown stays hidden until shown itself.
  actions_->show();
  // The nested refresh finds actions_ set, so ensureActions returns at once and does not recurse
  // further.
  refreshButtons();
}

void PolishActivityRow::refreshButtons() {
  // Most rows are never hovered and not liked: their buttons are made on the first need.
  if (!actions_ && !isHovering_ && !entry_.isLiked) return;
  ensureActions();
  // The copy, show-removed and delete buttons appear only while hovered.
  hoverCluster_->setVisible(isHovering_);
  copy_->setSymbol(didCopy_ ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
  copy_->setSelected(didCopy_);
  ActivityHoverHelp::below(*copy_, didCopy_ ? QStringLiteral("Copied") : QStringLiteral("Copy polished text"));
  showRemovedButton_->setSelected(showRemoved_);
  ActivityHoverHelp::below(*showRemovedButton_,
                           showRemoved_ ? QStringLiteral("Hide removed text") : QStringLiteral("Show removed text"));
  like_->setSymbol(entry_.isLiked ? QStringLiteral("hand.thumbsup.fill") : QStringLiteral("hand.thumbsup"));
  like_->setSelected(entry_.isLiked);
  ActivityHoverHelp::below(*like_, entry_.isLiked ? QStringLiteral("Liked to improve suggestions")
                                                  : QStringLiteral("Like to improve suggestions"));
  // The like button stays visible for a liked entry even without hover, which is why a liked row
  // builds its bar at once.
  like_->setVisible(isHovering_ || entry_.isLiked);
  actions_->adjustSize();
  placeActions();
}

void PolishActivityRow::placeActions() {
  if (!actions_) return;
  const QSize size = actions_->sizeHint();
  // Right-aligned: with a row 600 wide and a bar 90 wide, x is 510 minus kHorizontalPadding.
  actions_->setGeometry(width() - kHorizontalPadding - size.width(), kActionsTopPadding, size.width(), size.height());
  // Raised so the diff column, created earlier, does not cover the buttons.
  actions_->raise();
}

void PolishActivityRow::setHovering(bool hovering) {
  if (hovering == isHovering_) return;
  isHovering_ = hovering;
  refreshButtons();
}

void PolishActivityRow::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  setHovering(true);
}

void PolishActivityRow::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  setHovering(false);
}

void PolishActivityRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The bar is outside the layout, so each resize must place it again.
  placeActions();
}

// Includes the row's margins, as totalHeightForWidth counts them.
int PolishActivityRow::heightForWidth(int width) const { return layout()->totalHeightForWidth(width); }

void PolishActivityRow::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* remove = menu.addAction(QStringLiteral("Delete Rewrite..."));
  // exec blocks until the menu closes and returns the chosen action, or null when dismissed.
  if (menu.exec(event->globalPos()) == remove) requestDelete(DeleteSource::contextMenu);
}

void PolishActivityRow::copyPolishedText() {
  sendEvent(QStringLiteral("activity_window_entry_copy_pressed"), QStringLiteral("copy_polished_text"),
            QStringLiteral("icon_button"));
  if (services_.pasteboard) {
    services_.pasteboard->clearContents();
    services_.pasteboard->setString(entry_.polishedText());
  }
  didCopy_ = true;
  refreshButtons();
  // Not cancelled by a later copy: the confirmation ends 1.2 s after the first copy of a burst.
  QPointer<PolishActivityRow> self(this);
  services_.scheduler->after(kCopyConfirmation, [self] {
    if (!self) return;
    self->didCopy_ = false;
    self->refreshButtons();
  });
}

void PolishActivityRow::toggleShowRemoved() {
  const bool next = !showRemoved_;
  sendEvent(QStringLiteral("activity_window_entry_show_removed_toggled"), QStringLiteral("show_removed_toggle"),
            QStringLiteral("toggle"), next ? QStringLiteral("on") : QStringLiteral("off"));
  // Every row, and the review window, follow the preference.
  if (services_.preferences) services_.preferences->setBool(kShowRemovedKey, next);
  setShowRemoved(next);
}

void PolishActivityRow::requestDelete(DeleteSource source) {
  sendEvent(QStringLiteral("activity_window_entry_delete_pressed"), QStringLiteral("delete_rewrite"),
            source == DeleteSource::button ? QStringLiteral("icon_button") : QStringLiteral("button"));
  // While deleteAlert_ still holds an alert, a new request only sends the event.
  if (deleteAlert_) return;
  auto* alert =
      new QMessageBox(QMessageBox::Warning, kDeleteAlertTitle, kDeleteAlertMessage, QMessageBox::NoButton, this);
  // The alert deletes itself on close, whichever button ends it.
  alert->setAttribute(Qt::WA_DeleteOnClose);
  // These put the title as the main text and the message as informative text beneath it, replacing
  // the message given to the constructor.
  alert->setText(kDeleteAlertTitle);
  alert->setInformativeText(kDeleteAlertMessage);
  alert->addButton(QMessageBox::Cancel);
  QPushButton* remove = alert->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
  // Cancel is the default so Return does not delete.
  alert->setDefaultButton(QMessageBox::Cancel);
  connect(remove, &QPushButton::clicked, this, [this] { confirmDelete(); });
  deleteAlert_ = alert;
  // open shows the alert window-modal and returns at once; the delete runs from the button's
  // clicked signal.
  alert->open();
}

void PolishActivityRow::confirmDelete() {
  sendEvent(QStringLiteral("activity_window_entry_delete_confirmed"), QStringLiteral("delete_rewrite_confirm"),
            QStringLiteral("button"));
  // With no store only the event is sent.
  if (!services_.store) return;
  platform::NotificationCenter* notifications = services_.notifications;
  // The callback captures the notification centre, not the row, so it never reaches into the row;
  // a failed delete posts nothing.
  services_.store->deleteRewrite(entry_.rewriteId, [notifications](bool deleted) {
    if (deleted && notifications) notifications->post(ActivityNotificationNames::kActivityWindowRefresh);
  });
}

void PolishActivityRow::toggleLike() {
  const bool next = !entry_.isLiked;
  sendEvent(QStringLiteral("activity_window_entry_like_toggled"), QStringLiteral("like_toggle"),
            QStringLiteral("icon_button"), next ? QStringLiteral("liked") : QStringLiteral("unliked"));
  if (!services_.store) return;
  platform::NotificationCenter* notifications = services_.notifications;
  platform::Scheduler* scheduler = services_.scheduler;
  // The row's look waits for the reload, which brings the stored value.
  services_.store->setLiked(entry_.rewriteId, next, [notifications, scheduler] {
    // The refresh is posted through the scheduler rather than from inside the store's callback.
    scheduler->async([notifications] {
      if (notifications) notifications->post(ActivityNotificationNames::kActivityWindowRefresh);
    });
  });
}

}  // namespace zq
