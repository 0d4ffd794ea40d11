#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>

class QLabel;

namespace zq {

// The panel below a clicked added piece: what the piece replaced ("none" when it replaced
// nothing), as one card that reverts the piece when clicked.
class DiffSegmentActionMenu : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPanelWidth = 280;
  static constexpr int kMaxLines = 16;
  static constexpr qreal kPanelCornerRadius = 10;
  static constexpr qreal kCardCornerRadius = 6;
  static constexpr qreal kHoverFillOpacity = 0.1;
  static constexpr qreal kIdleFillOpacity = 0.05;
  static constexpr qreal kCardBorderOpacity = 0.15;
  static constexpr qreal kPanelBorderOpacity = 0.15;

  // The text shown for an original chunk: itself, or "none" when it is blank.
  static QString shownText(const QString& originalText);

  DiffSegmentActionMenu(const QString& originalText, std::function<void()> onReplaceWithOriginal,
                        QWidget* parent = nullptr);

  QString heading() const;
  QString bodyText() const;
  int bodyLineCount() const;
  QAbstractButton* card() const { return card_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QAbstractButton* card_ = nullptr;
  QLabel* heading_ = nullptr;
  QLabel* body_ = nullptr;
};

}  // namespace zq
