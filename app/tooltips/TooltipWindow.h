#pragma once

#include <QPainterPath>
#include <QPointer>
#include <QWidget>

class QWindow;

namespace zq {

namespace platform {
class Panels;
}

// The floating window of a guided tooltip and of a hover bubble: frameless, above other windows,
// never focused and shown without activating, so the person's window keeps the keyboard. Its one
// child, the content, fills it. Size, place and visibility are its owner's (through Panels).
// Main thread only.
class TooltipWindow : public QWidget {
  Q_OBJECT

 public:
  // The pop-up-menu level: above floating panels.
  static constexpr int kLevel = 101;

  // Configures the window through `panels`; `ignoresMouseEvents` lets clicks pass through to what
  // lies below (hover bubbles; such a window also bypasses the window manager, whose frame would
  // catch them), otherwise its buttons work (guided tooltips).
  TooltipWindow(QWidget* content, platform::Panels& panels, bool ignoresMouseEvents);
  ~TooltipWindow() override;

  QWidget* content() const { return content_; }
  // The outline the window keeps where no compositing manager draws translucent pixels (in the
  // window's coordinates): a window mask cuts the rest away, so no dark corners show. With a
  // compositor the content paints its own translucent outline and no mask is set.
  void setShape(const QPainterPath& shape);

  // Makes the window a transient of `parentWindow` (kept above it by the window manager) and
  // watches the parent's moves, announced as parentMoved. Null detaches.
  void attach(QWidget* parentWindow);
  QWidget* attachedParent() const { return parent_; }

  // Whether the window is one of these (the submenu panels let presses in a tooltip pass).
  static bool isTooltipWindow(const QWindow* window);

 Q_SIGNALS:
  void parentMoved();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* content_;
  platform::Panels& panels_;
  QPointer<QWidget> parent_;
};

}  // namespace zq
