#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace zq {

// The controls that guided tooltips point at. The order is the declaration order that every
// listing of the identifiers keeps; the text form is the case name.
enum class TooltipAnchorID {
  menuBarStatusItem,
  nextRewriteButton,
  fastPolishButton,
  undoRewriteButton,
  professionalWritingStyleMenuHeader,
  traitsMenuHeader,
  shareMenuHeader,
  sendFeedbackMenuHeader,
  seeMoreMenuHeader,
  sendFeedbackSendButton,
  sendFeedbackCategoryButton,
  sendFeedbackHelpButton,
  traitClear,
  traitNatural,
  traitConcise,
  traitDetailed,
  traitSimple,
  traitAccurate,
  traitFriendly,
  traitProfessional,
  traitPersuasive,
  onboardingStep5Tile,
};

// Every identifier, in declaration order.
const QList<TooltipAnchorID>& allTooltipAnchorIDs();
// The case name ("menuBarStatusItem"), as log lines print it.
QString tooltipAnchorIDName(TooltipAnchorID id);
// The identifier whose case name is exactly `name` (case-sensitive); none for any other text.
std::optional<TooltipAnchorID> tooltipAnchorIDFromName(const QString& name);

}  // namespace zq
