#pragma once

#include <QIcon>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

namespace zq {

// The first row of the status menu: the product's icon and name on the left, its version on the
// right. A press calls `onClick` and leaves the menu open. Colours are taken from the palette at
// paint time, so the row follows the desktop's light and dark look.
class MenuHeaderItemView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 260;
  static constexpr int kHeight = 24;
  static constexpr int kIconSize = 16;
  static constexpr int kIconLeading = 15;
  static constexpr int kTitleGap = 6;
  static constexpr int kSubtitleTrailing = 12;
  static constexpr int kMinimumTitleSubtitleGap = 10;
  static constexpr int kFontSize = 13;

  MenuHeaderItemView(const QIcon& image, const QString& title, const QString& subtitle, std::function<void()> onClick,
                     QWidget* parent = nullptr);

  QString title() const { return title_; }
  QString subtitle() const { return subtitle_; }

  // Where the parts sit at the current size.
  QRect iconRect() const;
  QRect titleRect() const;
  QRect subtitleRect() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QFont titleFont() const;
  QFont subtitleFont() const;

  QIcon image_;
  QString title_;
  QString subtitle_;
  std::function<void()> onClick_;
};

}  // namespace zq
