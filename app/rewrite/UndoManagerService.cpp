/*
 * Lazily created single instance, returned to every caller of shared().
 */
#include "app/rewrite/UndoManagerService.h"

namespace zq {

UndoManagerService& UndoManagerService::shared() {
  static UndoManagerService instance;
  return instance;
}

}  // namespace zq
