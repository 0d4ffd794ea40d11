/*
 * A header row laid out horizontally: the title label and info button grouped at the left, a
 * stretch, then a badge label at the right. The info button is a painted symbol whose opacity
 * animates between two levels on hover. Clicking it only calls the given callback; the popover
 * appears only when the owner calls setPopoverPresented(true). The closingOnRequest_ flag tells
 * hides asked for through setPopoverPresented apart from the popover closing itself, so that only
 * the latter emits popoverDismissed.
 */
#include "app/activity/SidebarSectionHeader.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

#include "app/activity/ActivityColors.h"
#include "app/activity/ActivityHoverHelp.h"
#include "app/activity/ActivityLabel.h"
#include "app/activity/ActivitySidebarPrivacyPopover.h"
#include "app/ui/AnimatedValue.h"
#include "app/ui/SymbolImage.h"

namespace zq {

namespace {

constexpr int kInfoSize = 14;

// The "info.circle" button; brighter while hovered.
class InfoButton : public QAbstractButton {
 public:
  // Starts at the idle opacity; the callback it receives repaints the button.
  explicit InfoButton(QWidget* parent)
      : QAbstractButton(parent),
        opacity_(
            SidebarSectionHeader::kInfoIdleOpacity, [this] { update(); }, this) {
    setFixedSize(kInfoSize, kInfoSize);
    setCursor(Qt::PointingHandCursor);
    // Clicking the button does not take keyboard focus.
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void enterEvent(QEnterEvent* event) override {
    QAbstractButton::enterEvent(event);
    opacity_.animateTo(SidebarSectionHeader::kInfoHoverOpacity, SidebarSectionHeader::kInfoHoverMs,
                       QEasingCurve::InOutQuad);
  }
  void leaveEvent(QEvent* event) override {
    QAbstractButton::leaveEvent(event);
    opacity_.animateTo(SidebarSectionHeader::kInfoIdleOpacity, SidebarSectionHeader::kInfoHoverMs,
                       QEasingCurve::InOutQuad);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The symbol is rendered on every paint with ink at the current animated opacity and at the
    // screen's pixel ratio, then centred in the 14 by 14 button.
    const QPixmap symbol = symbolImage(QStringLiteral("info.circle"), SidebarSectionHeader::kPixelSize,
                                       ActivityColors::ink(opacity_.value()).resolve(palette()), devicePixelRatioF());
    const QSizeF size = symbol.deviceIndependentSize();
    painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), symbol);
  }

 private:
  AnimatedValue opacity_;
};

}  // namespace

SidebarSectionHeader::SidebarSectionHeader(const QString& title, int badgeCount, std::function<void()> onPrivacyInfoTap,
                                           std::function<void()> onLearnMoreTap, QWidget* parent)
    : QWidget(parent), onLearnMoreTap_(std::move(onLearnMoreTap)) {
  // The top padding is applied as a layout margin, so the total height is 26 + 10 = 36.
  setFixedHeight(kHeight + kTopPadding);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kHorizontalPadding, kTopPadding, kHorizontalPadding, 0);
  auto* titleRow = new QHBoxLayout();
  titleRow->setSpacing(kTitleSpacing);
  titleRow->addWidget(
      new ActivityLabel(title, kPixelSize, QFont::DemiBold, ActivityColors::ink(ActivityColors::kSecondaryText), this));
  auto* info = new InfoButton(this);
  info->setAccessibleName(QStringLiteral("Activity privacy information"));
  info->setAccessibleDescription(QStringLiteral("Shows how Zenquill handles privacy for activity data."));
  ActivityHoverHelp::below(*info, QStringLiteral("Learn about activity privacy"));
  // The callback is moved into the lambda; an empty one makes the click do nothing.
  connect(info, &QAbstractButton::clicked, this, [onPrivacyInfoTap = std::move(onPrivacyInfoTap)] {
    if (onPrivacyInfoTap) onPrivacyInfoTap();
  });
  info_ = info;
  titleRow->addWidget(info);
  row->addLayout(titleRow);
  row->addStretch(1);
  badge_ = new ActivityLabel(QString::number(badgeCount), kPixelSize, QFont::Medium,
                             ActivityColors::ink(ActivityColors::kSecondaryText), this);
  row->addWidget(badge_);
}

QString SidebarSectionHeader::badgeText() const { return badge_->text(); }

void SidebarSectionHeader::setBadgeCount(int count) { badge_->setText(QString::number(count)); }

void SidebarSectionHeader::setPopoverPresented(bool presented) {
  if (presented) {
    // Created on first presentation and reused after that; if the popover is destroyed, the
    // QPointer becomes null and the next presentation creates a new one with its own connection.
    if (!popover_) {
      popover_ = new ActivitySidebarPrivacyPopover(onLearnMoreTap_, this);
      connect(popover_, &ActivitySidebarPrivacyPopover::closed, this, [this] {
        if (!closingOnRequest_) Q_EMIT popoverDismissed();
      });
    }
    // Called on every request to present, whether or not the popover is already showing.
    popover_->showBelow(*info_);
    return;
  }
  if (popover_ && popover_->isVisible()) {
    // The flag is set only around this hide, so a closed signal sent synchronously while hiding
    // does not count as a dismissal by the user.
    closingOnRequest_ = true;
    popover_->hide();
    closingOnRequest_ = false;
  }
}

}  // namespace zq
