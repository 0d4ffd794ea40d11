#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPainterPath>
#include <QWidget>

namespace zq {

// One key of the keyboard drawing of the set-up check: a cap with its own four corner radii, a
// 1-px outline, and a label of one line or two (a symbol over a name) placed by an alignment and
// an inset. The owner sets the colours as the held keys change.
class KeyboardKeyCap : public QWidget {
  Q_OBJECT

 public:
  // The corner radii of a cap: every corner, the left pair only (the space bar the drawing cuts),
  // the right pair only, and the keyboard's bottom-left corner key.
  enum class CornerStyle { standard, leading, trailing, fnKey };
  struct Radii {
    qreal topLeft = 0;
    qreal topRight = 0;
    qreal bottomLeft = 0;
    qreal bottomRight = 0;
    bool operator==(const Radii&) const = default;
  };
  static Radii radii(CornerStyle style);
  // The outline of `rect` with each radius held to half the width and half the height.
  static QPainterPath asymmetricRoundedRect(const QRectF& rect, const Radii& radii);

  struct Label {
    QString symbol;  // the first line ("⇧" drawn as "Shift"…), or the only one
    QFont symbolFont;
    QString name;  // the second line; empty for one line
    QFont nameFont;
  };

  KeyboardKeyCap(int width, int height, CornerStyle style, Qt::Alignment alignment, const QMargins& padding,
                 Label label, QWidget* parent = nullptr);

  void setColours(const QColor& fill, const QColor& stroke, const QColor& label);
  QColor fillColour() const { return fill_; }
  QColor labelColour() const { return labelColour_; }
  CornerStyle cornerStyle() const { return style_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CornerStyle style_;
  Qt::Alignment alignment_;
  QMargins padding_;
  Label label_;
  QColor fill_;
  QColor stroke_;
  QColor labelColour_;
};

}  // namespace zq
