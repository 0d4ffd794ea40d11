#pragma once

#include <QAbstractButton>

#include "app/rewrite/OverlayButtonStyle.h"

namespace zq {

// A push button painted with OverlayButtonStyle; its label stretches, so buttons in a row share
// it equally.
class OverlayButton : public QAbstractButton {
  Q_OBJECT

 public:
  OverlayButton(const QString& text, bool isProminent, QWidget* parent = nullptr);
  bool isProminent() const { return isProminent_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool isProminent_ = false;
};

}  // namespace zq
