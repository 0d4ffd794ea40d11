#include "app/activity/ActivityWindowController.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "app/activity/ActivityNotificationNames.h"
#include "app/activity/ActivityWindowView.h"
#include "platform/desktop/BackgroundDrag.h"
#include "platform/desktop/Panels.h"
#include "platform/foundation/NotificationCenter.h"

namespace zq {

const QString ActivityWindowController::kTitle = QStringLiteral("Activity");

namespace {

// The top-level window; its close is the controller's will-close callback and only hides it.
class ActivityWindow : public QWidget {
 public:
  explicit ActivityWindow(std::function<void()> willClose)
      : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), willClose_(std::move(willClose)) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (willClose_) willClose_();
    event->accept();
  }

 private:
  std::function<void()> willClose_;
};

}  // namespace

ActivityWindowController::ActivityWindowController(ActivityServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  auto window = std::make_unique<ActivityWindow>([this] { windowWillClose(); });
  window->setWindowTitle(kTitle);
  window->setObjectName(QStringLiteral("ActivityWindow"));
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->setFixedSize(ActivityWindowView::kWidth, ActivityWindowView::kHeight);
  const bool composited = !services_.panels || services_.panels->hasCompositingManager();
  if (composited) window->setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  view_ = new ActivityWindowView(services_, window.get());
  view_->setOpaqueBackground(!composited);
  layout->addWidget(view_);
  platform::BackgroundDrag::install(*window);
  window_ = std::move(window);
  if (!composited) services_.panels->applyRoundedShape(*window_, ActivityWindowView::kCornerRadius);
}

ActivityWindowController::~ActivityWindowController() = default;

QWidget* ActivityWindowController::window() const { return window_.get(); }

void ActivityWindowController::show(bool activate) {
  if (services_.activationPolicy) {
    // Saved only when nothing is saved: a show while the window is open would otherwise save
    // "regular" and the close would keep the application regular.
    if (!previousActivationPolicy_) previousActivationPolicy_ = services_.activationPolicy->activationPolicy();
    services_.activationPolicy->setActivationPolicy(platform::ActivationPolicy::Policy::regular);
  }
  window_->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
  // Centred before it is mapped, so it appears where it stays: moved after the show it first came
  // up wherever the window manager placed it and then jumped.
  if (QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen()) {
    QRect frame = window_->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window_->move(frame.topLeft());
  }
  window_->show();
  if (activate) {
    window_->raise();
    window_->activateWindow();
  } else {
    window_->lower();
  }
  if (services_.notifications) services_.notifications->post(ActivityNotificationNames::kActivityWindowRefresh);
}

void ActivityWindowController::orderOut() { window_->hide(); }

bool ActivityWindowController::isVisible() const { return window_->isVisible(); }

void ActivityWindowController::windowWillClose() {
  if (!previousActivationPolicy_) return;
  if (services_.activationPolicy) services_.activationPolicy->setActivationPolicy(*previousActivationPolicy_);
  previousActivationPolicy_.reset();
}

}  // namespace zq
