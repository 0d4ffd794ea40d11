/*
 * Holds the fixed title and body of every page of each guided tour, each page tied to the anchor
 * it points at. It turns a flow into a `TooltipContent` with the product name filled in. Each call
 * creates new page identities, so two contents built for the same flow compare unequal.
 * `tooltipFlowName` gives a fixed display name for each flow.
 */
#include "app/tooltips/TooltipFlowContent.h"

#include "platform/foundation/BuildInfo.h"

namespace zq {

namespace {

// One page of a tour as static text; the anchor is where the chain manager places that page's
// card.
struct PageText {
  TooltipAnchorID anchor;
  const char* title;
  // "%1" stands for the product's display name.
  const char* body;
};

// Page order is tour order. `actionMenu` has 8 pages, all anchored, so `makeSteps` in the chain
// manager turns it into 8 steps.
QList<PageText> pageTexts(TooltipFlow flow) {
  using A = TooltipAnchorID;
  switch (flow) {
    case TooltipFlow::postOnboarding:
      // A single status-item page: as the first step of a chain, the chain manager centres it when
      // the item cannot be found.
      return {{A::menuBarStatusItem, "Open %1", "Opens the %1 menu to polish your highlighted text in any app."}};
    case TooltipFlow::actionMenu:
      return {
          {A::nextRewriteButton, "Polish Selected Text", "Use AI to reword your highlighted text."},
          {A::fastPolishButton, "Fast Polish", "Instantly rewrite text using your desired writing traits."},
          {A::undoRewriteButton, "Undo Polish", "Restore the original text you had before the last polish."},
          {A::professionalWritingStyleMenuHeader, "Professional Writing Style",
           "Choose the writing context so %1 adapts tone and vocabulary for your profession."},
          {A::traitsMenuHeader, "Desired Writing Traits",
           "Choose which traits matter so %1 ranks suggestions for your writing."},
          {A::shareMenuHeader, "Share %1 with Others",
           "Send or copy a link so you can share %1 with friends or teammates."},
          {A::sendFeedbackMenuHeader, "Send Feedback",
           "Send your feedback to the founders to help improve %1 for everyone."},
          {A::seeMoreMenuHeader, "See More Tools and Options",
           "Open extra tools, legal information, and options like quitting the app."},
      };
    case TooltipFlow::onboardingStep5:
      return {
          {A::onboardingStep5Tile, "Open App to Try %1", "Launch an app so you can practice using %1 on real text."}};
    case TooltipFlow::desiredWritingTraits:
      return {
          {A::traitClear, "Clear", "State ideas plainly, define terms, and resolve ambiguity right away."},
          {A::traitNatural, "Natural", "Write as you speak, relaxed rhythm, everyday phrasing, natural contractions."},
          {A::traitConcise, "Concise", "Say each idea once in direct language, cutting filler, hedges, and repeats."},
          {A::traitDetailed, "Detailed", "Add context, specifics, and examples so each point feels fully explained."},
          {A::traitSimple, "Simple", "Use everyday words and short sentences, stripping out jargon."},
          {A::traitAccurate, "Accurate", "Use verified facts, exact figures, and precise terminology."},
          {A::traitFriendly, "Friendly", "Use warm, encouraging language and approachable phrasing."},
          {A::traitProfessional, "Professional",
           "Keep a polished, objective tone appropriate for professional settings."},
          {A::traitPersuasive, "Persuasive",
           "Highlight benefits, address objections, and end with a clear call to action."},
      };
    case TooltipFlow::sendFeedback:
      return {
          {A::sendFeedbackSendButton, "Send Feedback", "Send your feedback to the founders to help us improve %1."},
          // "relevent" is the wording the tour has always shown.
          {A::sendFeedbackCategoryButton, "Choose a Category",
           "Choose your feedback type to see relevent tips for writing your message."},
      };
  }
  // Reached only for a value outside the enum; the result is a content with no pages, which
  // becomes one step with no anchor.
  return {};
}

QString withProductName(const char* text) {
  // Every occurrence of "%1" is replaced, and text without it passes unchanged.
  return QString::fromUtf8(text).replace(QStringLiteral("%1"), QString::fromUtf8(platform::BuildInfo::kBundleName));
}

}  // namespace

TooltipContent tooltipFlowContent(TooltipFlow flow) {
  TooltipContent content;
  for (const PageText& text : pageTexts(flow)) {
    content.pages.append(
        TooltipPage{QUuid::createUuid(), withProductName(text.title), withProductName(text.body), text.anchor});
  }
  return content;
}

QString tooltipFlowName(TooltipFlow flow) {
  switch (flow) {
    case TooltipFlow::postOnboarding:
      return QStringLiteral("Post-Onboarding Flow");
    case TooltipFlow::actionMenu:
      return QStringLiteral("ActionMenu Flow");
    case TooltipFlow::onboardingStep5:
      return QStringLiteral("Onboarding Step 5 Flow");
    case TooltipFlow::desiredWritingTraits:
      return QStringLiteral("Desired Writing Traits Flow");
    case TooltipFlow::sendFeedback:
      return QStringLiteral("Send Feedback Flow");
  }
  // Reached only for a value outside the enum, giving an empty name.
  return {};
}

}  // namespace zq
