#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <optional>

#include "app/diff/DiffLine.h"
#include "app/review/DiffSegmentView.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

class TextShimmerModifier;

// The inline diff: one row per line, its pieces flowed and wrapped, removed text shown or hidden,
// added pieces tinted by their hover and menu state. Reports its height as it changes, and dims
// and sweeps its text while the rewrite loads.
class DiffLinesView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFontPixelSize = 13;
  static constexpr int kLineSpacing = 2;
  static constexpr int kRowSpacing = 2;
  static constexpr int kColumnSpacing = 0;
  static constexpr int kTopPadding = 2;
  static constexpr qreal kAddedBaseAlpha = 0.2;
  static constexpr qreal kAddedInteractiveAlpha = 0.32;
  static constexpr qreal kAddedActiveAlpha = 0.45;
  static constexpr qreal kRemovedOpacity = 0.15;

  // The lines drawn: all, or without lines made only of removed pieces (or of none) when removed
  // text is hidden.
  static QList<DiffLine> visibleLines(const QList<DiffLine>& lines, bool showRemoved);
  static QList<DiffSegmentItem> visibleItems(const DiffLine& line, bool showRemoved);
  // Tint and underline of an added piece; blank pieces get no tint and no underline.
  static DiffSegmentView::AddedLook addedLook(const DiffSegmentItem& item, const std::optional<QUuid>& activeId,
                                              const std::optional<QUuid>& hoveringId, const QPalette& palette);
  static QColor removedFill(const QString& text, const QPalette& palette);

  DiffLinesView(platform::Scheduler& scheduler, QWidget* parent = nullptr);

  void setLines(const QList<DiffLine>& lines);
  void setShowRemoved(bool showRemoved);
  void setLoading(bool loading);
  void setActiveSegmentId(const std::optional<QUuid>& id);
  const std::optional<QUuid>& activeSegmentId() const { return activeSegmentId_; }
  const std::optional<QUuid>& hoveringSegmentId() const { return hoveringSegmentId_; }
  // Hover handler of an added piece: leaving one piece never clears the hover of another.
  void segmentHoverChanged(bool hovering, const QUuid& id);

  // The drawn piece of an item, the anchor of its menu; null when not drawn.
  DiffSegmentView* segmentView(const QUuid& id) const;
  QList<DiffSegmentView*> segmentViews() const;
  // The drawn pieces of every shown line, in order (an empty line has none).
  QList<QList<DiffSegmentView*>> rowPieces() const;
  int rowCount() const;
  TextShimmerModifier* shimmer() const { return shimmer_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 Q_SIGNALS:
  void segmentTapped(const zq::DiffSegmentItem& item);
  void contentHeightChanged(qreal height);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void rebuild();
  void relayout();
  void refreshLooks();
  void reportHeight();
  QRegion textArea() const;

  // The rows are stacked here rather than by a box layout: each row is exactly as tall as its
  // flow needs at the list's width, so no row is ever squeezed and its pieces cut off.
  int rowsHeightForWidth(int width) const;
  void placeRows();

  QWidget* rows_ = nullptr;
  QList<QWidget*> rowWidgets_;
  TextShimmerModifier* shimmer_ = nullptr;
  QList<DiffLine> lines_;
  bool showRemoved_ = true;
  std::optional<QUuid> activeSegmentId_;
  std::optional<QUuid> hoveringSegmentId_;
  QHash<QUuid, QPointer<DiffSegmentView>> segments_;
  QList<QList<QPointer<DiffSegmentView>>> rowPieces_;
  qreal reportedHeight_ = -1;
};

}  // namespace zq
