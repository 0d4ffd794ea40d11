#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QWidget>
#include <functional>

#include "app/activity/ActivityEvents.h"

namespace zq {

// One painted circle of the window controls; reports its hover to the row.
class WindowControlButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kDiameter = 10;
  static constexpr qreal kOutlineWidth = 0.5;
  static constexpr qreal kOutlineOpacity = 0.1;
  static constexpr qreal kSymbolPixelSize = 6.5;
  static constexpr qreal kSymbolOpacity = 0.5;

  WindowControlButton(const QColor& colour, const QString& symbol, std::function<void(bool)> onHoverChange,
                      std::function<void()> action, QWidget* parent = nullptr);

  void setShowSymbol(bool show);
  bool showSymbol() const { return showSymbol_; }
  QString symbol() const { return symbol_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QColor colour_;
  QString symbol_;
  std::function<void(bool)> onHoverChange_;
  bool showSymbol_ = false;
};

// Close, minimise and zoom in the top-left corner, in place of the window manager's title bar.
// Their symbols show together while the pointer is over the buttons and hide when it leaves the
// group (the padding around the group does not count). A press reports its event, then acts on
// whichever window of ours is active.
class WindowControlsRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSpacing = 7;
  static constexpr int kPadding = 20;

  explicit WindowControlsRow(ActivityEvents events, QWidget* parent = nullptr);

  bool isHoveringGroup() const { return isHoveringGroup_; }
  void buttonHoverChanged(bool hovering);
  void rowHoverChanged(bool hovering);
  QList<WindowControlButton*> buttons() const { return buttons_; }
  // The stack of buttons, whose own hover region ends the group hover.
  QWidget* group() const { return group_; }

  void pressClose();
  void pressMinimize();
  void pressZoom();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setHoveringGroup(bool hovering);

  ActivityEvents events_;
  bool isHoveringGroup_ = false;
  QWidget* group_ = nullptr;
  QList<WindowControlButton*> buttons_;
};

}  // namespace zq
