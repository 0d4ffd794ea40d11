#pragma once

#include <QWidget>
#include <functional>

namespace zq {

// The play and pause control over a step video: invisible until the pointer is over the video,
// then the video dims and shows the symbol of what a click does next ("pause.fill" while playing,
// "play.fill" while paused). A click anywhere on it toggles, seen or not.
class OnboardingVideoControls : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSymbolSide = 32;
  static constexpr qreal kHoverDimOpacity = 0.15;

  explicit OnboardingVideoControls(std::function<void()> toggle, QWidget* parent = nullptr);

  void setPlaying(bool playing);
  bool isPlaying() const { return playing_; }
  bool isHovering() const { return hovering_; }
  // The symbol shown while hovering.
  QString symbolName() const;
  // As the pointer would (tests and pictures).
  void setHoveringForTesting(bool hovering);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::function<void()> toggle_;
  bool playing_ = true;
  bool hovering_ = false;
};

}  // namespace zq
