/*
 * Builds the review window's bottom row and keeps it in step with each State it is given. The
 * constructor lays out the two menu buttons, a minimum gap and a stretch, then Try again, Refresh
 * and Apply, and wires each click to its Actions callback. setState then relabels and restyles the
 * menu buttons, picks which right-hand buttons show, and sets their enabled state, label and
 * colour from the static rules in the header.
 */
#include "app/review/ReviewActionBar.h"

#include <QHBoxLayout>

#include "app/ui/ProminentButtonStyle.h"
#include "app/ui/StyledButton.h"
#include "app/ui/SubtleButtonStyle.h"
#include "app/ui/SystemColors.h"

namespace zq {

const QString ReviewActionBar::kWritingStyleHelp = QStringLiteral("Select your professional writing context");
const QString ReviewActionBar::kTraitsHelp = QStringLiteral("Select writing traits to analyze");

namespace {
// One red for the process, built on the first call, used to fill Apply after a failed apply.
const DynamicColor& failedRed() {
  static const DynamicColor red(QColor(255, 59, 48), QColor(255, 69, 58));
  return red;
}

void connectAction(StyledButton* button, const std::function<void()>& action) {
  // The action is copied into the lambda and checked at each click, so any Actions member may be
  // left empty. The button is the context object, so the connection ends with it.
  QObject::connect(button, &StyledButton::clicked, button, [action] {
    if (action) action();
  });
}
}  // namespace

QString ReviewActionBar::applyLabel(const State& state) {
  return state.isApplying || state.applyQueued ? QStringLiteral("Applying...") : QStringLiteral("Apply");
}

ReviewActionBar::ReviewActionBar(Actions actions, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kSpacing);
  writingStyle_ = new StyledButton(QString(), SubtleButtonStyle{}, this);
  traits_ = new StyledButton(QString(), SubtleButtonStyle{}, this);
  writingStyle_->setToolTip(kWritingStyleHelp);
  traits_->setToolTip(kTraitsHelp);
  for (StyledButton* menu : {writingStyle_, traits_}) {
    menu->setTrailingSymbol(QStringLiteral("chevron.down"), kChevronPixelSize);
    menu->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(menu);
  }
  // Keeps at least 80 pixels between the menus and the right-hand buttons; the stretch takes any
  // further width.
  row->addSpacing(kSpacerMinimum);
  row->addStretch(1);
  tryAgain_ = new StyledButton(QStringLiteral("Try again"),
                               ProminentButtonStyle{SystemColors::accent(), kProminentCornerRadius}, this);
  tryAgain_->setToolTip(QStringLiteral("Retry request"));
  refresh_ = new StyledButton(QStringLiteral("Refresh"), SubtleButtonStyle{}, this);
  refresh_->setToolTip(QStringLiteral("Reload diff content"));
  apply_ = new StyledButton(QStringLiteral("Apply"),
                            ProminentButtonStyle{SystemColors::accent(), kProminentCornerRadius}, this);
  apply_->setToolTip(QStringLiteral("Apply changes to document"));
  for (StyledButton* button : {tryAgain_, refresh_, apply_}) row->addWidget(button);
  connectAction(writingStyle_, actions.toggleWritingStyleMenu);
  connectAction(traits_, actions.toggleTraitsMenu);
  connectAction(tryAgain_, actions.tryAgain);
  connectAction(refresh_, actions.refresh);
  connectAction(apply_, actions.apply);
}

void ReviewActionBar::setState(const State& state) {
  writingStyle_->setText(state.writingStyleLabel);
  traits_->setText(state.traitsLabel);
  const std::pair<StyledButton*, bool> menus[] = {{writingStyle_, state.writingStyleOpen}, {traits_, state.traitsOpen}};
  for (const auto& [button, open] : menus) {
    // A fresh default style is built each time, so open and closed differ only in isActive.
    // updateGeometry lets the layout resize the button after its label or chevron changes.
    SubtleButtonStyle style;
    style.isActive = open;
    button->setButtonStyle(style);
    button->setTrailingSymbol(open ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), kChevronPixelSize);
    button->updateGeometry();
  }
  const bool tryAgain = showsTryAgain(state);
  tryAgain_->setVisible(tryAgain);
  refresh_->setVisible(!tryAgain);
  apply_->setVisible(!tryAgain);
  tryAgain_->setEnabled(!state.isApplying);
  refresh_->setEnabled(refreshEnabled(state));
  apply_->setEnabled(applyEnabled(state));
  apply_->setText(applyLabel(state));
  apply_->setButtonStyle(
      ProminentButtonStyle{state.applyFailed ? failedRed() : SystemColors::accent(), kProminentCornerRadius});
  apply_->updateGeometry();
}

}  // namespace zq
