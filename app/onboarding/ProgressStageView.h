#pragma once

#include <QWidget>

namespace zq {

// One stage of a walkthrough's progress header: its title (semibold and dark once it is current or
// done, regular and faint before), a check mark once done, and the line that leads to the next
// stage, dark once this one is done. Stages sit side by side and share the width left over.
class ProgressStageView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTitleFontSize = 12;
  static constexpr int kCheckFontSize = 10;
  static constexpr int kTitleSpacing = 4;
  static constexpr qreal kStrongOpacity = 0.85;
  static constexpr qreal kFaintOpacity = 0.25;

  ProgressStageView(const QString& title, bool isCurrent, bool isCompleted, bool showsDivider, int height, int spacing,
                    QWidget* parent = nullptr);

  QString title() const { return title_; }
  bool isCurrent() const { return isCurrent_; }
  bool isCompleted() const { return isCompleted_; }
  bool showsDivider() const { return showsDivider_; }
  qreal titleOpacity() const { return isCurrent_ || isCompleted_ ? kStrongOpacity : kFaintOpacity; }
  qreal dividerOpacity() const { return isCompleted_ ? kStrongOpacity : kFaintOpacity; }
  bool isTitleBold() const { return isCurrent_ || isCompleted_; }
  // Width of the title and its check mark; the divider takes what is left (but the trailing
  // spacing).
  int labelWidth() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
  bool isCurrent_;
  bool isCompleted_;
  bool showsDivider_;
  int height_;
  int spacing_;
};

}  // namespace zq
