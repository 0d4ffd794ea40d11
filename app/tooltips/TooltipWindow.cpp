/*
 * Builds the frameless panel that hosts a tooltip's content widget. The constructor hands styling
 * to Panels and reparents the content, and resizeEvent keeps that content covering the window.
 * setShape masks the window only when no compositor runs. attach makes the window transient for a
 * parent window and forwards that parent's Move events as parentMoved. isTooltipWindow finds a
 * QWindow's top-level widget to test whether it is this class.
 */
#include "app/tooltips/TooltipWindow.h"

#include <QApplication>
#include <QEvent>
#include <QRegion>
#include <QWindow>

#include "platform/desktop/Panels.h"

namespace zq {

TooltipWindow::TooltipWindow(QWidget* content, platform::Panels& panels, bool ignoresMouseEvents)
    : QWidget(nullptr), content_(content), panels_(panels) {
  setObjectName(QStringLiteral("tooltipWindow"));
  platform::PanelStyle style;
  style.level = kLevel;
  style.ignoresMouseEvents = ignoresMouseEvents;
  // A window manager's frame around the window would catch the clicks the window lets through.
  style.bypassesWindowManager = ignoresMouseEvents;
  style.hasShadow = true;
  panels_.configure(*this, style);
  content_->setParent(this);
  content_->move(0, 0);
}

TooltipWindow::~TooltipWindow() {
  // parent_ is a QPointer, so a parent that was already destroyed reads as null and is skipped.
  if (parent_) parent_->removeEventFilter(this);
}

void TooltipWindow::setShape(const QPainterPath& shape) {
  // An empty shape also clears any earlier mask instead of setting a new one.
  if (panels_.hasCompositingManager() || shape.isEmpty()) {
    clearMask();
    return;
  }
  // The path is flattened and rounded to integer points, so the mask edge follows whole pixels.
  setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void TooltipWindow::attach(QWidget* parentWindow) {
  // Re-attaching the same parent returns early, so the event filter is never installed twice.
  if (parentWindow == parent_) return;
  if (parent_) parent_->removeEventFilter(this);
  parent_ = parentWindow;
  // Both need a native window before one can be the other's transient.
  winId();
  if (parentWindow) {
    parentWindow->winId();
    windowHandle()->setTransientParent(parentWindow->windowHandle());
    parentWindow->installEventFilter(this);
  } else {
    windowHandle()->setTransientParent(nullptr);
  }
}

bool TooltipWindow::eventFilter(QObject* watched, QEvent* event) {
  // The filter returns false so the parent still handles its own move.
  if (watched == parent_ && event->type() == QEvent::Move) Q_EMIT parentMoved();
  return false;
}

void TooltipWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  content_->setGeometry(rect());
}

bool TooltipWindow::isTooltipWindow(const QWindow* window) {
  if (!window) return false;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->windowHandle() == window) return qobject_cast<TooltipWindow*>(top) != nullptr;
  }
  return false;
}

}  // namespace zq
