#pragma once

#include <QString>

namespace zq {

// Names on the default notification centre that tooltips and overlay panels post or observe; the
// higher folders that also use them (the action menu, the overlay engine, the delegate) name these
// same objects. None carries an object.
struct TooltipNotificationNames {
  static const QString kPracticeOverlayWillShow;     // "PracticeOverlayWillShow"
  static const QString kPracticeOverlayDidHide;      // "PracticeOverlayDidHide"
  static const QString kApplicationDidResignActive;  // "ApplicationDidResignActive"
};

}  // namespace zq
