#pragma once

#include <QAbstractButton>
#include <functional>

namespace zq {

// The "Try again" link of the offline notice: underlined text, stronger while the pointer is over
// it. It carries its own pointing-hand cursor rather than pushing one for the whole application,
// which would stay stuck if the window closed under the pointer.
class OfflineTryAgainButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kFontPixelSize = 13;

  explicit OfflineTryAgainButton(std::function<void()> action, QWidget* parent = nullptr);

  bool isHovering() const { return isHovering_; }
  void setHoveringForTesting(bool hovering);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  std::function<void()> action_;
  bool isHovering_ = false;
};

}  // namespace zq
