#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

namespace zq {

class StyledButton;

// A still picture of the review window for the set-up check: a light card headed "Review Changes
// for Zenquill" listing the sample's proposed edits word by word (removed words struck through,
// inserted words tinted) with an "Apply" button. Apply runs no rewrite: it only sets the owner's
// flag to true (the owner then shows the corrected paragraph). The card stays light in a dark
// desktop.
//
// The widget is the card plus a margin around it for the shadows (kShadowMargin on each side);
// cardRect() is where the card is.
class OnboardingReviewPopover : public QWidget {
  Q_OBJECT

 public:
  // The write side of the owner's "has applied changes" flag.
  using SetHasAppliedChanges = std::function<void(bool)>;

  enum class RunKind { Plain, Removed, Inserted };
  struct Run {
    RunKind kind;
    QString text;
  };

  static constexpr int kCardWidth = 408;
  static constexpr int kCardPadding = 10;
  static constexpr int kCardSpacing = 15;
  static constexpr int kCornerRadius = 10;
  static constexpr int kEditAreaWidth = 388;
  static constexpr int kEditAreaHeight = 58;
  static constexpr int kHeaderHeight = 14;
  static constexpr int kHeaderSpacing = 10;
  static constexpr int kLineSpacing = 2;
  static constexpr int kRunHeight = 16;
  static constexpr int kRunPadding = 1;
  static constexpr int kApplyCornerRadius = 5;
  static constexpr int kShadowMargin = 32;

  static const QString kTitle;  // "Review Changes for Zenquill"
  // The two lines of the sample edit.
  static const QList<QList<Run>>& sampleLines();

  explicit OnboardingReviewPopover(SetHasAppliedChanges setHasAppliedChanges, QWidget* parent = nullptr);

  QRect cardRect() const;
  StyledButton* applyButton() const { return apply_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int cardHeight() const;

  SetHasAppliedChanges setHasAppliedChanges_;
  StyledButton* apply_ = nullptr;
  QImage shadow_;
};

}  // namespace zq
