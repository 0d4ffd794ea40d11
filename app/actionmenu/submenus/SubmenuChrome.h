#pragma once

#include <QWidget>

namespace zq {

// The panel look of every submenu: a fixed width, the translucent popover fill clipped to a
// rounded rectangle of radius 10 and stroked with white at 0.15. Holds one content widget.
class SubmenuChrome : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCornerRadius = 10;
  static constexpr double kStrokeOpacity = 0.15;

  SubmenuChrome(QWidget* content, int width, QWidget* parent = nullptr);
  QWidget* content() const { return content_; }
  // The content's natural height at the fixed width: what the panel fits itself to.
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* content_;
};

}  // namespace zq
