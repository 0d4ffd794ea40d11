#pragma once

#include <QString>

namespace zq {

// Names on the default notification centre that the action layer, the guided tours, the review
// window and the onboarding practice editor exchange. "ActionMenuOpenSubmenu" carries an
// ActionMenuSubmenuDestination; "ActionMenuDismissAllSubmenus" carries one or nothing; the others
// carry nothing.
struct ActionMenuNotificationNames {
  static const QString kActionMenuOpenSubmenu;               // "ActionMenuOpenSubmenu"
  static const QString kActionMenuDismissAllSubmenus;        // "ActionMenuDismissAllSubmenus"
  static const QString kDesiredTraitsTooltipChainDidStart;   // "DesiredTraitsTooltipChainDidStart"
  static const QString kDesiredTraitsTooltipChainDidFinish;  // "DesiredTraitsTooltipChainDidFinish"
  static const QString& kPracticeOverlayWillShow;            // TooltipNotificationNames'
  static const QString& kPracticeOverlayDidHide;             // TooltipNotificationNames'
  static const QString kPracticeRestoreSelection;            // "PracticeRestoreSelection"
  static const QString kOpenSendFeedback;                    // "OpenSendFeedback", a FeedbackCategory or nothing
};

}  // namespace zq
