#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

namespace zq {

// The status menu's notice below the header when the backend cannot be reached: a rounded,
// bordered panel with the offline symbol and the message, wrapped. Colours are resolved at paint
// time from the warm ink colours, so the notice follows light and dark looks.
class OfflineErrorMenuItemView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 205;
  static constexpr int kMinimumHeight = 62;
  static constexpr int kBackgroundInset = 5;
  static constexpr int kCornerRadius = 5;
  static constexpr int kBorderWidth = 1;
  static constexpr int kIconSize = 16;
  static constexpr int kMargin = 15;
  static constexpr int kIconLabelGap = 6;
  static constexpr int kFontSize = 13;
  static constexpr char kSymbolName[] = "wifi.exclamationmark";

  explicit OfflineErrorMenuItemView(const QString& message, QWidget* parent = nullptr);

  QString message() const { return message_; }

  QRect backgroundRect() const;
  QRect iconRect() const;
  QRect labelRect() const;

  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont labelFont() const;
  int labelHeight(int width) const;

  QString message_;
};

}  // namespace zq
