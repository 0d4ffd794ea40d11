#pragma once

#include <QPainterPath>
#include <QWidget>
#include <functional>

#include "app/tooltips/TooltipArrowEdge.h"
#include "app/tooltips/TooltipContent.h"

class QLabel;

namespace zq {

class IconButton;
class TooltipButton;

// The card of one guided-tour step: a bold title with a close button, the text, and a footer with
// Back, the counter "N / M" and Next (or Close), with an arrow on one side pointing at the anchor.
// It steps through its content's pages, measures itself and tells its owner the size, and asks
// the owner to finish, go back or close; it never touches windows or anchors itself. The card is
// 210 wide; the arrow adds 6 on its side. Sizes are logical pixels. Main thread only.
class TooltipPopoverView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCardWidth = 210;
  static constexpr int kCardPadding = 10;
  static constexpr int kCardSpacing = 5;
  static constexpr qreal kCornerRadius = 10;
  static constexpr int kFooterTopPadding = 10;
  static constexpr int kCloseButtonSize = 16;
  static constexpr QSize kCounterSize{38, 16};

  // What the owner hands the card. Every function may be empty.
  struct Callbacks {
    // Whether the owner shows the card now.
    std::function<bool()> isPresented;
    // The owner is asked to close the card (the close button, the final "Close").
    std::function<void()> requestClose;
    // Each new measured size of the whole view (card and arrow), after layout: never empty and
    // never the size reported last.
    std::function<void(QSize)> onSizeChange;
    // The person finished this content (the primary button on the last page).
    std::function<void()> onComplete;
    // The person wants the previous step (Back on the first page of a step that has one).
    std::function<void()> onPrevious;
  };

  TooltipPopoverView(const TooltipContent& content, TooltipArrowEdge arrowEdge, Callbacks callbacks,
                     QWidget* parent = nullptr);

  // Replaces what the owner handed over, keeping the view: the page starts again at the content's
  // first page only when the content is unequal to the old one; the last reported size stays.
  void setContent(const TooltipContent& content, TooltipArrowEdge arrowEdge, Callbacks callbacks);

  const TooltipContent& content() const { return content_; }
  TooltipArrowEdge arrowEdge() const { return arrowEdge_; }
  int currentPageIndex() const { return currentPageIndex_; }
  // Whether there is a page to show; without one the view is empty and measures nothing.
  bool hasCurrentPage() const;
  // The size the view needs: the card at its width and the height its texts take, plus the
  // arrow; empty without a current page.
  QSize measuredSize() const;
  QSize reportedSize() const { return reportedSize_; }
  // The card's rounded rectangle and the arrow, in this view's coordinates (for a window mask).
  QPainterPath shape() const;
  QRect cardGeometry() const;

  // The parts, for tests and the accessibility tree.
  QLabel* titleLabel() const { return title_; }
  QLabel* bodyLabel() const { return body_; }
  QLabel* counterLabel() const { return counter_; }
  IconButton* closeButton() const { return close_; }
  TooltipButton* backButton() const { return back_; }
  TooltipButton* primaryButton() const { return primary_; }

  // The index shown first for a content: its initial index clamped into its pages.
  static int clampedInitialPage(const TooltipContent& content);
  // "3 / 5" and "Page 3 of 5" for a content at a page.
  static QString counterText(const TooltipContent& content, int pageIndex);
  static QString counterAccessibleName(const TooltipContent& content, int pageIndex);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void pressBack();
  void pressPrimary();
  void pressClose();
  void refresh();
  void applyColors();
  void placeCard();
  void requestSizeReport();
  void reportSizeIfChanged();
  int cardHeight() const;
  QRectF arrowRect() const;

  TooltipContent content_;
  TooltipArrowEdge arrowEdge_;
  Callbacks callbacks_;
  int currentPageIndex_ = 0;
  QSize reportedSize_;

  QWidget* card_ = nullptr;
  QLabel* title_ = nullptr;
  IconButton* close_ = nullptr;
  QLabel* body_ = nullptr;
  TooltipButton* back_ = nullptr;
  QLabel* counter_ = nullptr;
  TooltipButton* primary_ = nullptr;
};

}  // namespace zq
