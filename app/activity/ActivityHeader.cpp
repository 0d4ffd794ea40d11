/*
 * Builds the header bar: a leading stretch pushes the open and menu buttons to the right, and
 * refresh keeps the open button's label and enabled state in step with isOpeningApp_. Opening the
 * target app reports the press, marks the header as opening and asks the launcher. The flag is
 * cleared at once when the launch fails, and on the next scheduler turn when it starts. The menu
 * button reports the press and posts a notification.
 */
#include "app/activity/ActivityHeader.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

#include "app/activity/ActivityAppLauncher.h"
#include "app/activity/ActivityColors.h"
#include "app/activity/ActivityNotificationNames.h"
#include "app/ui/StyledButton.h"
#include "app/ui/SystemColors.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

ActivityHeader::ActivityHeader(const QString& appName, std::optional<QString> bundleId, bool hasHistory,
                               ActivityPageContext context, QWidget* parent)
    : QWidget(parent), appName_(appName), bundleId_(std::move(bundleId)), context_(context) {
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kHorizontalPadding, 0, kHorizontalPadding, 0);
  row->setSpacing(kButtonSpacing);
  row->addStretch(1);
  open_ = new StyledButton(QString(), SubtleButtonStyle{}, this);
  connect(open_, &QAbstractButton::clicked, this, [this] { openTargetApp(); });
  StyledButton::Style menuStyle = SubtleButtonStyle{};
  // With stored rewrites the menu button takes the accent colour; without them it stays subtle
  // like the open button.
  if (hasHistory) menuStyle = ProminentButtonStyle{SystemColors::accent(), kMenuButtonCornerRadius};
  menu_ = new StyledButton(QStringLiteral("Open Zenquill Menu"), menuStyle, this);
  connect(menu_, &QAbstractButton::clicked, this, [this] { openZenquillMenu(); });
  row->addWidget(open_);
  row->addWidget(menu_);
  // Must run after both buttons exist, since refresh dereferences open_; it also sets the first
  // label.
  refresh();
}

void ActivityHeader::refresh() {
  open_->setText(isOpeningApp_ ? QStringLiteral("Opening…") : QStringLiteral("Open ") + appName_);
  // When the main identifier is empty, own is nullopt, so an item without a bundle id compares
  // equal to it and its open button is disabled too.
  const std::optional<QString> own = context_.services.mainBundleIdentifier.isEmpty()
                                         ? std::nullopt
                                         : std::optional<QString>(context_.services.mainBundleIdentifier);
  open_->setEnabled(bundleId_ != own && !isOpeningApp_);
}

void ActivityHeader::sendEvent(const QString& event, const QString& control) const {
  QMap<QString, QString> extras;
  // The target bundle id is attached only when the item has one.
  if (bundleId_) extras.insert(QStringLiteral("targetBundleId"), *bundleId_);
  context_.services.events.send(event, ActivityEvents::kHeader, control, QStringLiteral("button"), extras);
}

void ActivityHeader::openTargetApp() {
  // The event is sent before the guard, so a press is reported even when nothing can be opened.
  sendEvent(QStringLiteral("activity_window_open_target_app_pressed"), QStringLiteral("open_target_app"));
  if (!bundleId_ || !context_.services.workspace) return;
  isOpeningApp_ = true;
  refresh();
  const bool started = ActivityAppLauncher::open(*context_.services.workspace, *bundleId_, context_.installed);
  // On failure the flag is cleared at once so the button becomes enabled again and shows "Open
  // <app>".
  if (!started) {
    isOpeningApp_ = false;
    refresh();
    return;
  }
  // The launch answers at once here; the label clears on the next turn, as it would when the
  // desktop reports the launch.
  QPointer<ActivityHeader> self(this);
  // The QPointer check lets the queued turn do nothing if the header was destroyed first.
  context_.services.scheduler->async([self] {
    if (!self) return;
    self->isOpeningApp_ = false;
    self->refresh();
  });
}

void ActivityHeader::openZenquillMenu() {
  sendEvent(QStringLiteral("activity_window_open_menu_pressed"), QStringLiteral("open_zenquill_menu"));
  if (context_.services.notifications) {
    context_.services.notifications->post(ActivityNotificationNames::kOpenZenquillMenu);
  }
}

void ActivityHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A one-pixel hairline on the bottom row; the colour is resolved against the current palette on
  // each paint, so it follows a look change.
  painter.fillRect(QRect(0, height() - 1, width(), 1), ActivityColors::hairline().resolve(palette()));
}

}  // namespace zq
