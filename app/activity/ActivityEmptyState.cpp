/*
 * Shows the empty activity page for one application as a centred column: a title, four numbered
 * steps, and a "Try in" button. Step 1 opens the application through ActivityAppLauncher, step 3
 * posts the open-menu notification, and the button opens the application while showing "Opening…".
 * Each action first reports a usage event, carrying the target bundle identifier when one is
 * known. refresh sets the button's text and enabled state from isOpeningApp_ and from whether the
 * page is about this application itself.
 */
#include "app/activity/ActivityEmptyState.h"

#include <QPointer>
#include <QVBoxLayout>

#include "app/actionmenu/KeyboardShortcut.h"
#include "app/activity/ActivityAppLauncher.h"
#include "app/activity/ActivityColors.h"
#include "app/activity/ActivityLabel.h"
#include "app/activity/ActivityNotificationNames.h"
#include "app/activity/EmptyStateStepRow.h"
#include "app/ui/StyledButton.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

namespace {
// The default polish binding, Command+Shift+X: virtual key 7 is X.
constexpr uint32_t kPolishKeyCode = 7;
}  // namespace

// One key cap per part of the shortcut's label, split at each '+'.
QStringList ActivityEmptyState::polishKeyCaps() {
  const KeyboardShortcut shortcut{kPolishKeyCode, KeyboardShortcut::kCommand | KeyboardShortcut::kShift,
                                  QStringLiteral("x")};
  return shortcut.linuxLabel().split(u'+');
}

ActivityEmptyState::ActivityEmptyState(const QString& appName, std::optional<QString> bundleId,
                                       ActivityPageContext context, QWidget* parent)
    : QWidget(parent), appName_(appName), bundleId_(std::move(bundleId)), context_(context) {
  auto* outer = new QVBoxLayout(this);
  outer->setSpacing(kSpacing);
  outer->setAlignment(Qt::AlignCenter);
  auto* inner = new QVBoxLayout();
  inner->setSpacing(kInnerSpacing);
  title_ = new ActivityLabel(QStringLiteral("No Activity Yet for ") + appName_, kTitlePixelSize, QFont::Bold,
                             ActivityColors::ink(ActivityColors::kPrimaryText), this);
  title_->setAlignment(Qt::AlignCenter);
  title_->setWordWrap(true);
  title_->setFixedWidth(kColumnWidth);
  inner->addWidget(title_, 0, Qt::AlignHCenter);
  auto* stepsBox = new QWidget(this);
  // At least the title's width; wider where this desktop's key names ("Super", "Shift") need it.
  stepsBox->setMinimumWidth(kColumnWidth);
  auto* stepsLayout = new QVBoxLayout(stepsBox);
  stepsLayout->setContentsMargins(0, 0, 0, 0);
  stepsLayout->setSpacing(kStepSpacing);
  // Only the first step is told whether the page is about this application.
  const bool own = isOwnApplication();
  steps_ << new EmptyStateStepRow(
      QStringLiteral("1"), QStringLiteral("Open ") + appName_, {}, own, [this] { openAppFromStep(); }, stepsBox);
  steps_ << new EmptyStateStepRow(QStringLiteral("2"), QStringLiteral("Highlight your writing"), {}, false, {},
                                  stepsBox);
  steps_ << new EmptyStateStepRow(
      QStringLiteral("3"), QStringLiteral("Open Zenquill Menu"), {}, false, [this] { openZenquillMenu(); }, stepsBox);
  steps_ << new EmptyStateStepRow(QStringLiteral("4"), QStringLiteral("Press Polish"), polishKeyCaps(), false, {},
                                  stepsBox);
  for (EmptyStateStepRow* step : steps_) stepsLayout->addWidget(step);
  inner->addWidget(stepsBox, 0, Qt::AlignHCenter);
  outer->addLayout(inner);
  try_ =
      new StyledButton(QString(), ProminentButtonStyle{DynamicColor::rgb(13, 111, 255, 1.0), kTryCornerRadius}, this);
  connect(try_, &QAbstractButton::clicked, this, [this] { tryInApp(); });
  outer->addWidget(try_, 0, Qt::AlignHCenter);
  // Sets the button's first text and enabled state.
  refresh();
}

QString ActivityEmptyState::title() const { return title_->text(); }

bool ActivityEmptyState::isOwnApplication() const {
  const QString& own = context_.services.mainBundleIdentifier;
  // An empty main identifier counts as none. So with both empty and absent, the page counts as
  // this application's own, and Try is disabled.
  return bundleId_ == (own.isEmpty() ? std::nullopt : std::optional<QString>(own));
}

void ActivityEmptyState::refresh() {
  try_->setText(isOpeningApp_ ? QStringLiteral("Opening…") : QStringLiteral("Try in ") + appName_);
  // Disabled for this application's own page and while a launch is in progress.
  try_->setEnabled(!isOwnApplication() && !isOpeningApp_);
}

void ActivityEmptyState::sendEvent(const QString& event, const QString& control, const QString& controlType) const {
  QMap<QString, QString> extras;
  // targetBundleId is sent only when the page has an identifier.
  if (bundleId_) extras.insert(QStringLiteral("targetBundleId"), *bundleId_);
  context_.services.events.send(event, ActivityEvents::kEmptyState, control, controlType, extras);
}

void ActivityEmptyState::tryInApp() {
  // The press is reported before any check, so a press that opens nothing is still counted.
  sendEvent(QStringLiteral("activity_window_empty_try_in_app_pressed"), QStringLiteral("try_in_app"),
            QStringLiteral("button"));
  // Without an identifier or a workspace, nothing changes, including the button.
  if (!bundleId_ || !context_.services.workspace) return;
  // "Opening…" is shown before the launch call, which may take a while to return.
  isOpeningApp_ = true;
  refresh();
  // On failure the button goes back at once.
  if (!ActivityAppLauncher::open(*context_.services.workspace, *bundleId_, context_.installed)) {
    isOpeningApp_ = false;
    refresh();
    return;
  }
  // The label goes back when the scheduler runs the block; the QPointer is null if the page was
  // deleted meanwhile.
  QPointer<ActivityEmptyState> self(this);
  context_.services.scheduler->async([self] {
    if (!self) return;
    self->isOpeningApp_ = false;
    self->refresh();
  });
}

void ActivityEmptyState::openAppFromStep() {
  sendEvent(QStringLiteral("activity_window_empty_step_open_app_pressed"), QStringLiteral("step_open_app"),
            QStringLiteral("row"));
  if (bundleId_ && context_.services.workspace) {
    // The result is not used; the step row keeps no opening state.
    ActivityAppLauncher::open(*context_.services.workspace, *bundleId_, context_.installed);
  }
}

void ActivityEmptyState::openZenquillMenu() {
  sendEvent(QStringLiteral("activity_window_empty_step_open_menu_pressed"), QStringLiteral("step_open_menu"),
            QStringLiteral("row"));
  // Without a notification centre, the press is only reported.
  if (context_.services.notifications) {
    context_.services.notifications->post(ActivityNotificationNames::kOpenZenquillMenu);
  }
}

}  // namespace zq
