#pragma once

#include <QWidget>
#include <optional>

#include "app/activity/ActivityPageContext.h"

namespace zq {

class StyledButton;

// The bar above the page: "Open <app>", which brings the selected application forward, and
// "Open Zenquill Menu", accent-coloured once the application has stored rewrites.
class ActivityHeader : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 50;
  static constexpr int kHorizontalPadding = 20;
  static constexpr int kButtonSpacing = 10;
  static constexpr qreal kMenuButtonCornerRadius = 5;

  ActivityHeader(const QString& appName, std::optional<QString> bundleId, bool hasHistory, ActivityPageContext context,
                 QWidget* parent = nullptr);

  void openTargetApp();
  void openZenquillMenu();
  bool isOpeningApp() const { return isOpeningApp_; }

  StyledButton* openButton() const { return open_; }
  StyledButton* menuButton() const { return menu_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void sendEvent(const QString& event, const QString& control) const;
  void refresh();

  QString appName_;
  std::optional<QString> bundleId_;
  ActivityPageContext context_;
  bool isOpeningApp_ = false;
  StyledButton* open_ = nullptr;
  StyledButton* menu_ = nullptr;
};

}  // namespace zq
