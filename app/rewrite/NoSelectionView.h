#pragma once

#include <QWidget>
#include <functional>

namespace zq {

class OverlayButton;

// The "No text selected" panel's content: the message, then "Use Clipboard" (only with clipboard
// text, prominent) and "Ok" (prominent when it is alone), 300 points wide.
class NoSelectionView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 300;
  static constexpr int kPadding = 20;
  static constexpr int kCornerRadius = 12;

  struct Content {
    bool hasClipboardText = false;
    bool showAccessibilityButton = false;  // carried; nothing shows it
    std::function<void()> onUseClipboard;
    std::function<void()> onTryAgain;
    std::function<void()> onOpenSettings;  // carried; never called
    // True once the pointer moves inside the panel, false when it leaves after that. A pointer
    // that was merely resting where the panel appeared is not hovering: X sends an enter when a
    // window is mapped under it.
    std::function<void(bool)> onHoverChange;
  };

  NoSelectionView(Content content, bool translucent, QWidget* parent = nullptr);

  // 300 wide, as high as the wrapped message needs.
  QSize sizeHint() const override;

  OverlayButton* useClipboardButton() const { return useClipboard_; }
  OverlayButton* okButton() const { return ok_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void pointerMovedInside();

  Content content_;
  bool hovering_ = false;
  bool translucent_ = false;
  OverlayButton* useClipboard_ = nullptr;
  OverlayButton* ok_ = nullptr;
};

}  // namespace zq
