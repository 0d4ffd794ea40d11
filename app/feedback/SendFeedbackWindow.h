#pragma once

#include <QWidget>
#include <functional>

namespace zq {

// The "Send Feedback" window: a decorated top-level window the window manager keeps above others,
// with only a close button and a fixed client area. A form one types into must take the keyboard,
// and X11 has no panel that does so without activating, so it is an ordinary managed window.
// Closing hides it (it is kept for its controller); every close, by the window manager or by
// close(), reaches `onClose`.
class SendFeedbackWindow final : public QWidget {
  Q_OBJECT

 public:
  explicit SendFeedbackWindow(QWidget* parent = nullptr);

  std::function<void()> onClose;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace zq
