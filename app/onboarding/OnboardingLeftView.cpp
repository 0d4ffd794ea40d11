/*
 * Builds the left pane once, for the step shown when the pane is made. refresh() then keeps the
 * buttons, the permission status and the walkthrough rows current, reading the gate from the
 * stored permission, stage, example index and pressed keys. Those inputs change through three
 * sources: notifications from the step panels, a permission poll on step two, and shortcut changes
 * from the hotkey service. Back and Continue only write the step binding, so moving to another
 * step never rebuilds this pane's layout in place.
 */
#include "app/onboarding/OnboardingLeftView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/actionmenu/HotkeyConfigurationService.h"
#include "app/onboarding/OnboardingManager.h"
#include "app/onboarding/OnboardingNotificationNames.h"
#include "app/onboarding/OnboardingStepRow.h"
#include "app/ui/ProminentButtonStyle.h"
#include "app/ui/StyledButton.h"
#include "app/ui/SubtleButtonStyle.h"
#include "app/ui/SymbolImage.h"
#include "app/ui/SystemColors.h"
#include "app/ui/SystemFont.h"
#include "platform/desktop/Panels.h"

namespace zq {

const QString OnboardingLeftView::kOpenSettingsTitle = QStringLiteral("Open Settings");
const QString OnboardingLeftView::kPermissionGranted = QStringLiteral("Accessibility is set up correctly.");
// Indexed by step minus one. The range check in continuePressed keeps the index between 0 and 3.
const QString OnboardingLeftView::kContinueEvents[4] = {
    QStringLiteral("onboarding_window_step_1_continue_pressed"),
    QStringLiteral("onboarding_window_step_2_continue_pressed"),
    QStringLiteral("onboarding_window_step_3_continue_pressed"),
    QStringLiteral("onboarding_window_step_4_continue_pressed"),
};
const QString OnboardingLeftView::kContinueButtonReason = QStringLiteral("onboardingContinueButton");

namespace {

constexpr int kPermissionStep = 2;
constexpr int kWalkthroughStep = 4;
constexpr int kBodyTopPadding = 5;
constexpr int kRowSpacing = 2;
constexpr int kStatusSpacing = 4;
constexpr int kCornerRadius = 5;
// Passed as the host argument of each continue event.
const QString kHostName = QStringLiteral("Zenquill");

// Makes a wrapping label whose text colour is the dynamic colour, resolved against the label's
// palette once, at creation.
QLabel* label(const QString& text, int pixelSize, const DynamicColor& colour, QFont::Weight weight = QFont::Normal) {
  auto* label = new QLabel(text);
  label->setFont(SystemFont::ofSize(pixelSize, weight));
  label->setWordWrap(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour.resolve(palette));
  label->setPalette(palette);
  return label;
}

// The accent style that Continue and Open Settings wear while each is the action to take.
StyledButton::Style prominent() { return ProminentButtonStyle{SystemColors::accent(), kCornerRadius}; }

}  // namespace

OnboardingLeftView::OnboardingLeftView(OnboardingManager& manager, QList<OnboardingStep> steps,
                                       OnboardingStepBinding currentStep, QWidget* parent)
    : QWidget(parent), manager_(manager), steps_(std::move(steps)), currentStep_(std::move(currentStep)) {
  setObjectName(QStringLiteral("onboardingLeftView"));
  setFixedSize(kWidth, kHeight);
  setFocusPolicy(Qt::StrongFocus);
  const OnboardingServices& services = manager_.services();
  // A missing permission query counts as not trusted. The false argument is the form used for
  // plain checks; only openSettingsPressed passes true.
  hasAccessibilityPermission_ = services.isAccessibilityTrusted && services.isAccessibilityTrusted(false);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The navigation bar is not in this layout. Equal stretches above and below, plus the 25-pixel
  // spacer after the content, centre the content a little above the bar.
  column->addStretch(1);
  buildContent(column);
  column->addSpacing(kBelowContentSpacer);
  column->addStretch(1);

  // Parented to the pane but placed by hand in resizeEvent, over the bottom of the pane.
  navigation_ = new QWidget(this);
  auto* bar = new QHBoxLayout(navigation_);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(kNavigationSpacing);
  const OnboardingStep& step = shownStep();
  back_ = new StyledButton(step.secondaryTitle, SubtleButtonStyle{});
  back_->setObjectName(QStringLiteral("onboardingBack"));
  continue_ = new StyledButton(step.primaryTitle, prominent());
  continue_->setObjectName(QStringLiteral("onboardingContinue"));
  continue_->setAccessibleName(step.primaryTitle);
  counter_ = label(QString(), kCounterFontSize, SystemColors::secondary());
  counter_->setWordWrap(false);
  // Counts the shown step, so a raw step past the end still reads "Step 5 of 5".
  counter_->setText(QStringLiteral("Step %1 of %2").arg(displayedStep()).arg(steps_.size()));
  bar->addWidget(back_);
  bar->addWidget(continue_);
  bar->addStretch(1);
  bar->addWidget(counter_);
  connect(back_, &QAbstractButton::clicked, this, &OnboardingLeftView::backPressed);
  connect(continue_, &QAbstractButton::clicked, this, &OnboardingLeftView::continuePressed);

  platform::NotificationCenter& center = *services.notifications;
  // Values of the wrong type leave the stage or the example index unchanged, but the pane still
  // refreshes.
  observers_.push_back(center.addObserver(
      OnboardingNotificationNames::kOnboardingStageDidChange, [this](const platform::Notification& note) {
        const QVariant stage = note.userInfo.value(QStringLiteral("stage"));
        if (stage.typeId() == QMetaType::Int) currentWalkthroughStage_ = stage.toInt();
        const QVariant example = note.userInfo.value(QStringLiteral("exampleIndex"));
        if (example.typeId() == QMetaType::Int) currentExampleIndex_ = example.toInt();
        refresh();
      }));
  observers_.push_back(center.addObserver(OnboardingNotificationNames::kPressedKeysDidChange,
                                          [this](const platform::Notification& note) {
                                            const QVariant keys = note.userInfo.value(QStringLiteral("keys"));
                                            // A payload that is not a string list is dropped
                                            // without a refresh.
                                            if (keys.typeId() != QMetaType::QStringList) return;
                                            const QStringList list = keys.toStringList();
                                            pressedKeys_ = QSet<QString>(list.begin(), list.end());
                                            refresh();
                                          }));
  // The pane is the context object, so a deleted pane receives no further shortcut changes.
  connect(&manager_.hotkeyConfiguration(), &HotkeyConfigurationService::shortcutsChanged, this,
          &OnboardingLeftView::handleShortcutsChanged);
  // Only step two watches the permission; other steps never ask.
  if (displayedStep() == kPermissionStep) {
    // The repeating poll captures this pane, so the destructor cancels it.
    poll_ = services.scheduler->every(kPermissionPollInterval, [this] { pollAccessibilityPermission(); });
  }
  // The first refresh sets the buttons and rows from the initial state before the pane is ever
  // shown.
  refresh();
}

OnboardingLeftView::~OnboardingLeftView() {
  // The poll must stop before the pane goes, since its closure still points at this pane.
  if (poll_) poll_->cancel();
}

int OnboardingLeftView::displayedStep() const {
  // The raw step is held to the count: raw step 6 with 5 steps gives 5.
  return OnboardingGate::displayedStep(currentStep_.get(), steps_.size());
}

const OnboardingStep& OnboardingLeftView::shownStep() const {
  // Clamped from below as well, so a raw step of 0 shows step one's texts: min(0, 5) = 0, which is
  // clamped to 1, giving index 0.
  return steps_.at(std::clamp(displayedStep(), 1, int(steps_.size())) - 1);
}

OnboardingGate OnboardingLeftView::gate() const {
  // Passes the raw step, so Back enablement follows the binding rather than the clamped step.
  return OnboardingGate::of(currentStep_.get(), steps_.size(), hasAccessibilityPermission_, currentWalkthroughStage_,
                            currentExampleIndex_);
}

void OnboardingLeftView::buildContent(QVBoxLayout* column) {
  const OnboardingStep& step = shownStep();
  auto* content = new QWidget;
  auto* inner = new QVBoxLayout(content);
  inner->setContentsMargins(kHorizontalPadding, 0, kHorizontalPadding, 0);
  inner->setSpacing(0);
  title_ = label(step.title, kTitleFontSize, SystemColors::primary());
  title_->setObjectName(QStringLiteral("onboardingStepTitle"));
  inner->addWidget(title_);
  inner->addSpacing(kBodyTopPadding);
  // The walkthrough rows take the place of the body text, so body_ stays null on this step.
  if (displayedStep() == kWalkthroughStep) {
    auto* rows = new QVBoxLayout;
    rows->setSpacing(kRowSpacing);
    // The rows are numbered 1 to 3 but held at indices 0 to 2, which refresh compares with the
    // walkthrough stage. Only row two carries key caps.
    rows_ << new OnboardingStepRow(1, QStringLiteral("Highlight the section of writing you want to polish."),
                                   std::nullopt)
          << makeShortcutRow()
          << new OnboardingStepRow(3, QStringLiteral("Press Apply to add the polish to your writing."), std::nullopt);
    for (OnboardingStepRow* row : rows_) rows->addWidget(row);
    inner->addLayout(rows);
    rowsLayout_ = rows;
  } else {
    body_ = label(step.body, kBodyFontSize, SystemColors::secondary());
    body_->setObjectName(QStringLiteral("onboardingStepBody"));
    inner->addWidget(body_);
  }
  if (displayedStep() == kPermissionStep) {
    inner->addSpacing(kPermissionTopPadding);
    auto* section = new QVBoxLayout;
    section->setSpacing(kPermissionSpacing);
    settings_ = new StyledButton(kOpenSettingsTitle, prominent());
    settings_->setObjectName(QStringLiteral("onboardingOpenSettings"));
    // The accessible name comes from the step's link title, while the visible text is
    // kOpenSettingsTitle.
    settings_->setAccessibleName(step.linkTitle + QStringLiteral(", opens the desktop's accessibility settings"));
    settings_->setAccessibleDescription(
        QStringLiteral("Opens the desktop's accessibility settings so you can enable Zenquill"));
    connect(settings_, &QAbstractButton::clicked, this, &OnboardingLeftView::openSettingsPressed);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(settings_);
    buttonRow->addStretch(1);
    section->addLayout(buttonRow);
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(kStatusSpacing);
    auto* check = new QLabel;
    check->setPixmap(symbolImage(QStringLiteral("checkmark"), kStatusFontSize,
                                 SystemColors::secondary().resolve(palette()), devicePixelRatioF()));
    // The check mark shows only once the permission is granted; refresh toggles it.
    statusCheck_ = check;
    status_ = label(QString(), kStatusFontSize, SystemColors::secondary());
    status_->setObjectName(QStringLiteral("onboardingPermissionStatus"));
    statusRow->addWidget(check);
    statusRow->addWidget(status_, 1);
    section->addLayout(statusRow);
    inner->addLayout(section);
  }
  column->addWidget(content);
}

void OnboardingLeftView::refresh() {
  const OnboardingGate state = gate();
  // Continue switches between the prominent and subtle styles on every refresh. Its accessible
  // description carries the blocking hint, which is empty when nothing blocks.
  back_->setEnabled(state.backEnabled);
  continue_->setEnabled(state.continueEnabled);
  continue_->setButtonStyle(state.continueProminent ? prominent() : StyledButton::Style(SubtleButtonStyle{}));
  continue_->setAccessibleDescription(state.continueHint);
  // Only step two has settings_. There the settings button is prominent while the permission is
  // missing and subtle once it is granted, the reverse of Continue.
  if (settings_) {
    const bool blocked = OnboardingGate::isBlockedByPermission(displayedStep(), hasAccessibilityPermission_);
    settings_->setButtonStyle(blocked ? prominent() : StyledButton::Style(SubtleButtonStyle{}));
    status_->setText(blocked ? OnboardingGate::kPermissionHint : kPermissionGranted);
    statusCheck_->setVisible(!blocked);
  }
  // A row is active only when its index equals the stage, so a stage of 3 or more lights no row.
  // Only the shortcut row receives the held keys; the other rows are cleared.
  for (int index = 0; index < rows_.size(); ++index) {
    rows_[index]->setActive(currentWalkthroughStage_ == index);
    rows_[index]->setPressedKeys(index == 1 ? pressedKeys_ : QSet<QString>());
  }
}

OnboardingStepRow* OnboardingLeftView::makeShortcutRow() const {
  const KeyboardShortcut shortcut = manager_.polishShortcut();
  return new OnboardingStepRow(2, QStringLiteral("Type the shortcut ") + shortcutDisplayText(shortcut),
                               shortcutKeyCapLabels(shortcut));
}

void OnboardingLeftView::handleShortcutsChanged() {
  // Reloads every step from the manager, because the step texts contain the shortcut.
  steps_ = manager_.steps();
  const OnboardingStep& step = shownStep();
  title_->setText(step.title);
  if (body_) body_->setText(step.body);
  // Only the walkthrough pane has rowsLayout_. The shortcut row is swapped in place, between rows
  // one and three.
  if (rowsLayout_ && rows_.size() > 1) {
    OnboardingStepRow* row = makeShortcutRow();
    // replaceWidget returns the layout item that held the old row; that item and the old row are
    // both deleted. The new row joins a pane that is already visible, so it is shown explicitly.
    delete rowsLayout_->replaceWidget(rows_[1], row);
    delete rows_[1];
    rows_[1] = row;
    row->show();
  }
  // Restores the active state and pressed keys, which the new row does not have yet.
  refresh();
}

void OnboardingLeftView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // With a 300×600 pane the 68-pixel bar starts at y = 600 − 10 − 68 = 522 and spans 260 pixels
  // from x = 20.
  navigation_->setGeometry(kHorizontalPadding, height() - kNavigationBottomPadding - kNavigationBarHeight,
                           width() - 2 * kHorizontalPadding, kNavigationBarHeight);
}

void OnboardingLeftView::pollAccessibilityPermission() {
  // The binding can move before this pane is replaced; from then on the poll changes nothing.
  if (displayedStep() != kPermissionStep) return;
  const OnboardingServices& services = manager_.services();
  const bool trusted = services.isAccessibilityTrusted && services.isAccessibilityTrusted(false);
  // Refreshes only on a change, so the 0.5 s poll does not restyle the pane on every tick.
  if (trusted == hasAccessibilityPermission_) return;
  hasAccessibilityPermission_ = trusted;
  refresh();
}

void OnboardingLeftView::backPressed() {
  const OnboardingServices& services = manager_.services();
  // The tooltip cancel request is queued to run after this click, while the dismissal runs at
  // once.
  if (auto request = services.requestCancelPendingOnboardingTooltip) {
    services.scheduler->async([request] { request(kContinueButtonReason); });
  }
  if (services.dismissTooltip) services.dismissTooltip();
  const int step = currentStep_.get();
  // Back never goes below step one. Writing the binding leads to this pane being replaced.
  if (step >= 2) currentStep_.set(step - 1);
}

void OnboardingLeftView::continuePressed() {
  const OnboardingServices& services = manager_.services();
  if (auto request = services.requestCancelPendingOnboardingTooltip) {
    services.scheduler->async([request] { request(kContinueButtonReason); });
  }
  if (services.dismissTooltip) services.dismissTooltip();
  // The post-onboarding tooltip reset is also queued, so it runs after the cancel request queued
  // above.
  if (auto reset = services.requestPostOnboardingTooltipReset) {
    services.scheduler->async([reset] { reset(kContinueButtonReason); });
  }
  const int step = currentStep_.get();
  // Only steps 1 to 4 report: step 3 sends kContinueEvents[2], the step_3 event.
  if (step >= 1 && step <= 4 && services.trackEvent) {
    services.trackEvent(kContinueEvents[step - 1], {}, std::nullopt, kHostName);
  }
  // Replaces this pane: it is deleted on a later turn, after this click has finished.
  currentStep_.set(step + 1);
}

void OnboardingLeftView::openSettingsPressed() {
  const OnboardingServices& services = manager_.services();
  // Without a permission query the button does nothing.
  if (!services.isAccessibilityTrusted) return;
  // When the permission is already trusted, the button opens the settings page; otherwise the
  // query is called with true.
  if (services.isAccessibilityTrusted(false)) {
    if (services.openAccessibilitySettings) services.openAccessibilitySettings();
  } else if (!services.isAccessibilityTrusted(false)) {
    services.isAccessibilityTrusted(true);
  }
}

void OnboardingLeftView::performDefaultAction() {
  // Uses the same gate as the buttons, so Return never acts through a disabled Continue. On step
  // two, while the permission blocks, Return acts as Open Settings.
  switch (gate().returnKey) {
    case OnboardingGate::ReturnKey::continueButton:
      continuePressed();
      break;
    case OnboardingGate::ReturnKey::openSettings:
      openSettingsPressed();
      break;
    case OnboardingGate::ReturnKey::nothing:
      break;
  }
}

}  // namespace zq
