#pragma once

#include <QWidget>
#include <memory>

namespace zq {

// A floating window of the overlay engine: the review window, the loader, the "No text selected"
// panel, the reveal and the highlights differ only in the panel style they are configured with
// (platform::PanelStyle), so one class serves them all. It reports its moves and paints nothing
// itself; its content widget fills it.
class OverlayPanel : public QWidget {
  Q_OBJECT

 public:
  explicit OverlayPanel(const QString& name);
  // Makes content the only child, filling the panel.
  void setContent(QWidget* content);
  QWidget* content() const { return content_; }

 Q_SIGNALS:
  void moved();

 protected:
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
