#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

class QLabel;

namespace zq::platform {
class Panels;
}

namespace zq {

class OnboardingWindowButton;

// The onboarding window: frameless and fixed at 900 × 600, a 300-wide left pane and a 600-wide
// right pane (which paints its own picture), rounded corners with a hairline border, our own close,
// minimise and (disabled) zoom buttons with the "Zenquill" label on their line, and moved by a
// drag on its background. A close from any side (our button, close(), the window manager) is
// announced once with windowWillClose before the window goes.
class OnboardingWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 900;
  static constexpr int kHeight = 600;
  static constexpr int kLeftPaneWidth = 300;
  static constexpr int kCornerRadius = 20;
  static constexpr int kTitleBarInset = 16;
  static constexpr int kButtonSpacing = 8;
  static constexpr int kTitleFontSize = 12;
  static constexpr int kMinimumTitleWidth = 60;
  static const QString kTitle;  // "Zenquill"

  struct TitleBarFrames {
    QRect close;
    QRect minimise;
    QRect zoom;
    QRect label;
  };
  // Where the buttons and the label go in a content area of `content` (top-left space): buttons
  // 16 from the top and left edges, 8 apart; the label centred on the buttons' line across the
  // left pane, inset 16 on either side.
  static TitleBarFrames layoutTitleBar(const QSize& content, int buttonSide, int labelLineHeight);
  // The frame centred on `visible` (a screen's free area): a window larger than the area takes its
  // size and its left or top edge.
  static QRect centeredFrame(const QRect& visible, const QSize& window);

  explicit OnboardingWindow(platform::Panels* panels, QWidget* parent = nullptr);

  // Puts `pane` into the left or right pane; the one it replaces is hidden at once and deleted on a
  // later turn of the loop (its own button may be what is being clicked).
  void setLeftPane(QWidget* pane);
  void setRightPane(QWidget* pane);
  QWidget* leftPane() const { return leftPane_; }
  QWidget* rightPane() const { return rightPane_; }
  QWidget* leftHost() const { return leftHost_; }
  QWidget* rightHost() const { return rightHost_; }
  OnboardingWindowButton* closeButton() const { return close_; }
  OnboardingWindowButton* minimiseButton() const { return minimise_; }
  OnboardingWindowButton* zoomButton() const { return zoom_; }
  QLabel* titleLabel() const { return titleLabel_; }

  // Places the window on its screen (the primary one when it has none yet).
  void centerOnScreen();
  void layoutTitleBar();

 Q_SIGNALS:
  void windowWillClose();
  // Return or Enter that no control inside took: the step's default action.
  void defaultActionRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void replacePane(QPointer<QWidget>& slot, QWidget* host, QWidget* pane);

  platform::Panels* panels_;
  QWidget* leftHost_ = nullptr;
  QWidget* rightHost_ = nullptr;
  QPointer<QWidget> leftPane_;
  QPointer<QWidget> rightPane_;
  OnboardingWindowButton* close_ = nullptr;
  OnboardingWindowButton* minimise_ = nullptr;
  OnboardingWindowButton* zoom_ = nullptr;
  QLabel* titleLabel_ = nullptr;
  QWidget* border_ = nullptr;
};

}  // namespace zq
