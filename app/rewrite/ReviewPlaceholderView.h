#pragma once

#include <QPointer>
#include <QWidget>

#include "app/review/DiffOverlayViewModel.h"

class QLabel;

namespace zq {

// The review window's content until the full review view arrives: the model's title and its
// status (or that the suggestion is loading), re-rendered on every change of the model.
class ReviewPlaceholderView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCornerRadius = 12;
  static constexpr int kPadding = 20;
  static constexpr int kContentWidth = 440;

  explicit ReviewPlaceholderView(DiffOverlayViewModel& model, bool translucent, QWidget* parent = nullptr);

  QString titleText() const;
  QString statusText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void render();

  QPointer<DiffOverlayViewModel> model_;
  bool translucent_ = false;
  QLabel* title_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace zq
