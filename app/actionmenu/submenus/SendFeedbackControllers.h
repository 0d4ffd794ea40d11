#pragma once

#include <QObject>

#include "app/actionmenu/submenus/SubmenuWindowController.h"

namespace zq {

// The send-feedback form's submenu controllers: the category menu. Destroying the holder
// releases the controller (and its panel).
class SendFeedbackControllers : public QObject {
  Q_OBJECT

 public:
  explicit SendFeedbackControllers(SubmenuServices services, QObject* parent = nullptr)
      : QObject(parent), category(services) {}

  SubmenuWindowController category;
};

}  // namespace zq
