#pragma once

#include <QColor>
#include <QWidget>
#include <array>
#include <vector>

#include "app/activity/FlowLayout.h"
#include "app/diff/DiffLine.h"

namespace zq {

// One diff line of a stored rewrite, painted: its pieces flow and wrap like text (FlowLayout),
// added text on a blue highlight, removed text struck through and faded, or left out while
// removed text is hidden. One widget per line, not per piece, so a long history stays cheap.
class ActivityDiffLineView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFontPixelSize = 13;
  static constexpr qreal kHorizontalSpacing = 0;
  static constexpr qreal kVerticalSpacing = 2;
  static constexpr qreal kCornerRadius = 1;
  static constexpr qreal kAddedLightOpacity = 0.22;
  static constexpr qreal kAddedDarkOpacity = 0.32;
  static constexpr qreal kRemovedInkOpacity = 0.25;
  static constexpr qreal kRemovedFillOpacity = 0.12;
  static inline const QColor kAddedBlue = QColor::fromRgbF(0.4f, 0.6f, 0.8f);

  ActivityDiffLineView(const DiffLine& line, bool showRemoved, QWidget* parent = nullptr);

  void setShowRemoved(bool showRemoved);
  bool showRemoved() const { return showRemoved_; }

  // The segments drawn, in order; an empty line draws one invisible space so it keeps its height.
  struct Piece {
    DiffSegment segment;
    bool invisible = false;
  };
  const std::vector<Piece>& pieces() const { return pieces_; }
  // Where each piece goes at a width.
  std::vector<QRectF> pieceFrames(qreal width) const;

  // Nothing behind blank text or unchanged text; blue behind added text; a faint grey behind
  // removed text.
  static QColor highlightColor(const DiffSegment& segment, const QPalette& palette);
  static QColor textColor(const DiffSegment& segment, const QPalette& palette);
  static bool isBlank(const QString& text);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuildPieces();
  std::vector<FlowLayout::Measure> measures() const;

  DiffLine line_;
  bool showRemoved_;
  std::vector<Piece> pieces_;
  std::vector<qreal> naturalWidths_;
  qreal lineHeight_ = 0;
  // The last few widths asked for and their heights: a layout pass asks for its width and the
  // hint's width in turn.
  static constexpr size_t kCachedWidths = 4;
  struct CachedHeight {
    int width = -1;
    int height = 0;
  };
  mutable std::array<CachedHeight, kCachedWidths> cachedHeights_{};
  mutable size_t nextCachedHeight_ = 0;
  FlowLayout flow_{kHorizontalSpacing, kVerticalSpacing};
};

}  // namespace zq
