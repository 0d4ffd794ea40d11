#pragma once

#include <QWidget>
#include <optional>

#include "app/activity/ActivityPageContext.h"

namespace zq {

class EmptyStateStepRow;
class StyledButton;

// The page of an application without stored rewrites: how to make the first one, in four steps
// (opening the application and opening our menu are clickable), and a "Try in" button.
class ActivityEmptyState : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kColumnWidth = 170;
  static constexpr int kSpacing = 20;
  static constexpr int kInnerSpacing = 15;
  static constexpr int kStepSpacing = 8;
  static constexpr int kTitlePixelSize = 20;
  static constexpr qreal kTryCornerRadius = 5;

  ActivityEmptyState(const QString& appName, std::optional<QString> bundleId, ActivityPageContext context,
                     QWidget* parent = nullptr);

  void tryInApp();
  void openAppFromStep();
  void openZenquillMenu();
  bool isOpeningApp() const { return isOpeningApp_; }

  // Step 4's key caps: the default polish hot key as this desktop names its keys.
  static QStringList polishKeyCaps();

  QString title() const;
  QList<EmptyStateStepRow*> steps() const { return steps_; }
  StyledButton* tryButton() const { return try_; }

 private:
  void sendEvent(const QString& event, const QString& control, const QString& controlType) const;
  bool isOwnApplication() const;
  void refresh();

  QString appName_;
  std::optional<QString> bundleId_;
  ActivityPageContext context_;
  bool isOpeningApp_ = false;
  class ActivityLabel* title_ = nullptr;
  QList<EmptyStateStepRow*> steps_;
  StyledButton* try_ = nullptr;
};

}  // namespace zq
