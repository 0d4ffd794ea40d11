#pragma once

#include <QObject>

#include "app/actionmenu/submenus/SubmenuWindowController.h"

namespace zq {

// The review window's submenu panels: the writing-style and traits menus of the action bar and
// the panel below a clicked added piece. Destroying the holder closes and releases all three.
class DiffOverlayControllers : public QObject {
  Q_OBJECT

 public:
  explicit DiffOverlayControllers(SubmenuServices services, QObject* parent = nullptr)
      : QObject(parent), professionalWritingStyle(services), traits(services), segmentMenu(services) {}

  SubmenuWindowController professionalWritingStyle;
  SubmenuWindowController traits;
  SubmenuWindowController segmentMenu;
};

}  // namespace zq
