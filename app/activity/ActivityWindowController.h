#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

#include "app/activity/ActivityServices.h"
#include "app/activity/ActivityWindowPresenter.h"
#include "platform/desktop/ActivationPolicy.h"

namespace zq {

class ActivityWindowView;

// The activity window: 900 × 600, fixed, frameless and rounded, moved by dragging its background.
// Made once per run and never deleted: closing only hides it, and the next show brings back the
// same window with its list and selection. While it is open the application counts as a regular
// one; closing restores the policy that was in force before it opened.
class ActivityWindowController : public QObject, public ActivityWindowPresenter {
  Q_OBJECT

 public:
  static const QString kTitle;  // "Activity"

  explicit ActivityWindowController(ActivityServices services, QObject* parent = nullptr);
  ~ActivityWindowController() override;

  // Shows the window, saving the current policy unless one is already saved (a second show while
  // open must not save "regular"), switching to regular, centring it; in front and focused when
  // `activate`, else lowered without taking the focus. Ends by posting "ActivityWindowRefresh".
  void show(bool activate) override;
  void orderOut() override;
  bool isVisible() const override;
  // The window is closing: the saved policy comes back once.
  void windowWillClose();

  QWidget* window() const;
  ActivityWindowView* view() const { return view_; }
  const std::optional<platform::ActivationPolicy::Policy>& previousActivationPolicy() const {
    return previousActivationPolicy_;
  }

 private:
  ActivityServices services_;
  std::unique_ptr<QWidget> window_;
  ActivityWindowView* view_ = nullptr;
  std::optional<platform::ActivationPolicy::Policy> previousActivationPolicy_;
};

}  // namespace zq
