#pragma once

#include <QWidget>
#include <functional>

class QPushButton;

namespace zq {

// What the sidebar's information button opens: how Zenquill treats the text it polishes, and a
// link to the privacy-policy page. A popup: a click elsewhere closes it, and that click is not
// replayed, so a click on the information button while it is open only closes it.
class ActivitySidebarPrivacyPopover : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 270;
  static constexpr int kPadding = 12;
  static constexpr int kSpacing = 8;
  static constexpr int kPixelSize = 12;
  static constexpr qreal kCornerRadius = 8;
  static const QString kHeading;
  static const QString kBody;

  ActivitySidebarPrivacyPopover(std::function<void()> onLearnMoreTap, QWidget* parent = nullptr);

  // Under `anchor`'s bottom edge, its arrow side towards it, inside the anchor's screen.
  void showBelow(QWidget& anchor);
  QPushButton* learnMoreButton() const { return learnMore_; }

 Q_SIGNALS:
  void closed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QPushButton* learnMore_ = nullptr;
};

}  // namespace zq
