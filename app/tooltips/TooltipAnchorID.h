#pragma once

namespace zq {

// Controls that guided tooltips point at (the trait rows of the traits submenu and the feedback
// form's buttons so far).
enum class TooltipAnchorID {
  traitClear,
  traitNatural,
  traitConcise,
  traitDetailed,
  traitSimple,
  traitAccurate,
  traitFriendly,
  traitProfessional,
  traitPersuasive,
  sendFeedbackSendButton,
  sendFeedbackCategoryButton,
  sendFeedbackHelpButton,
};

}  // namespace zq
