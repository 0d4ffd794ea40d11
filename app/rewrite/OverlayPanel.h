#pragma once

#include <QWidget>
#include <memory>

class QEvent;

namespace zq {

// A floating window of the overlay engine: the review window, the loader, the "No text selected"
// panel, the reveal and the highlights differ only in the panel style they are configured with
// (platform::PanelStyle), so one class serves them all. It reports its moves and paints nothing
// itself; its content widget fills it, and it says when the content asks for another size.
class OverlayPanel : public QWidget {
  Q_OBJECT

 public:
  explicit OverlayPanel(const QString& name);
  // Makes content the only child, filling the panel.
  void setContent(QWidget* content);
  QWidget* content() const { return content_; }

 Q_SIGNALS:
  void moved();
  // The content's size hint may have changed (its layout was redone); sent on a later turn.
  void contentSizeHintChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* content_ = nullptr;
};

// Windows are released on a later turn: a panel may be closed from inside one of its own
// buttons' handlers.
struct OverlayWindowDeleter {
  void operator()(QWidget* window) const;
};
template <typename T>
using OverlayWindowPtr = std::unique_ptr<T, OverlayWindowDeleter>;

}  // namespace zq
