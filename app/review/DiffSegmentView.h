#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QTextOption>
#include <QWidget>
#include <optional>
#include <utility>

#include "app/diff/DiffSegmentItem.h"

namespace zq {

// One piece of a diff line: unchanged text as it is, added text over a tint (interactive: hover,
// click, an underline while highlighted), removed text struck through over a grey fill. The piece
// is its own anchor for the menu that opens below it. Its text wraps inside the width it is given.
class DiffSegmentView : public QWidget {
  Q_OBJECT

 public:
  static constexpr qreal kLineSpacing = 2;
  static constexpr qreal kCornerRadius = 1;
  static constexpr qreal kUnderlineHeight = 1;
  static constexpr qreal kRemovedTextOpacity = 0.85;
  static const QString kAddedHelpText;       // "Click to see original text"
  static const QString kRemovedDescription;  // accessible description of a removed piece

  // A piece wider than its row breaks between words; only a word wider than a row by itself is
  // broken inside.
  static constexpr QTextOption::WrapMode kWrapMode = QTextOption::WrapAtWordBoundaryOrAnywhere;

  // One row of a piece's text as it is drawn at the piece's width.
  struct DrawnLine {
    QString text;
    qreal top = 0;
    qreal width = 0;
  };

  // The look of an added piece: its tint and, while highlighted, its underline.
  struct AddedLook {
    QColor fill;
    enum class Underline { none, secondary, primary } underline = Underline::none;
  };

  DiffSegmentView(const DiffSegmentItem& item, const QFont& font, QWidget* parent = nullptr);

  const DiffSegmentItem& item() const { return item_; }
  void setAddedLook(const AddedLook& look);
  const AddedLook& addedLook() const { return look_; }
  void setRemovedFill(const QColor& fill);

  // Only white space and line breaks (Unicode Z, U+0009 to U+000D, U+0085), or nothing.
  static bool isBlank(const QString& text);

  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  // The rows the text is drawn in at the piece's current width.
  QList<DrawnLine> drawnLines() const;

 Q_SIGNALS:
  void hoverChanged(bool hovering);
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  qreal lineHeight() const;
  qreal naturalWidth() const;
  // The rows of the text at `width`: one when it fits, else broken by kWrapMode.
  QList<DrawnLine> linesAt(qreal width) const;

  DiffSegmentItem item_;
  // Measuring shapes the text, which is what a long diff spends its time on: the natural width,
  // the line height and the rows at the last width asked for are kept until the font changes.
  mutable std::optional<qreal> naturalWidth_;
  mutable std::optional<qreal> lineHeight_;
  mutable std::optional<std::pair<qreal, QList<DrawnLine>>> linesCache_;
  AddedLook look_;
  QColor removedFill_;
  bool pressed_ = false;
};

}  // namespace zq
