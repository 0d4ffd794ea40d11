#pragma once

#include <QAbstractButton>

namespace zq {

// One of the three round buttons at the top left of the onboarding window (close, minimise,
// zoom), drawn by us because the window has no frame of the window manager's. The symbol shows
// while the pointer is over the group; a disabled button is drawn faint.
class OnboardingWindowButton : public QAbstractButton {
  Q_OBJECT

 public:
  enum class Kind { close, minimise, zoom };
  static constexpr int kSide = 12;

  explicit OnboardingWindowButton(Kind kind, QWidget* parent = nullptr);

  Kind kind() const { return kind_; }
  QSize sizeHint() const override { return {kSide, kSide}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  Kind kind_;
  bool hovering_ = false;
};

}  // namespace zq
