/*
 * Checks the tooltip tour content builder against a fixed table. Building each flow in kAllFlows
 * order must give exactly the expected pages, anchors, titles and bodies. Each build must mint
 * fresh non-null page ids while a copy still compares equal, and must start on its first page as
 * step one of one with no step before or after it. Each flow must also map to its display name.
 * The tests share the expected table and kAllFlows, whose order must match the table's row
 * grouping because pages are compared index by index.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "app/tooltips/TooltipFlowContent.h"

namespace zq {
namespace {

// One flattened page: the flow it came from, its position there, and the anchor and texts it
// shows. The first test builds rows of the same shape from live content, so expected and built
// rows compare field by field.
struct PageRow {
  TooltipFlow flow;
  int order;  // 1-based within the flow
  TooltipAnchorID anchor;
  QString title;
  QString body;
};

using A = TooltipAnchorID;
using F = TooltipFlow;

// The 21 pages of the five tours, verbatim.
const QList<PageRow>& expectedPages() {
  // A static local, so the table is built once and the returned reference stays valid. Rows are
  // grouped by flow in the same order as kAllFlows, because the comparison walks both lists by
  // index.
  static const QList<PageRow> rows = {
      {F::postOnboarding, 1, A::menuBarStatusItem, "Open Zenquill",
       "Opens the Zenquill menu to polish your highlighted text in any app."},
      {F::actionMenu, 1, A::nextRewriteButton, "Polish Selected Text", "Use AI to reword your highlighted text."},
      {F::actionMenu, 2, A::fastPolishButton, "Fast Polish",
       "Instantly rewrite text using your desired writing traits."},
      {F::actionMenu, 3, A::undoRewriteButton, "Undo Polish",
       "Restore the original text you had before the last polish."},
      {F::actionMenu, 4, A::professionalWritingStyleMenuHeader, "Professional Writing Style",
       "Choose the writing context so Zenquill adapts tone and vocabulary for your profession."},
      {F::actionMenu, 5, A::traitsMenuHeader, "Desired Writing Traits",
       "Choose which traits matter so Zenquill ranks suggestions for your writing."},
      {F::actionMenu, 6, A::shareMenuHeader, "Share Zenquill with Others",
       "Send or copy a link so you can share Zenquill with friends or teammates."},
      {F::actionMenu, 7, A::sendFeedbackMenuHeader, "Send Feedback",
       "Send your feedback to the founders to help improve Zenquill for everyone."},
      {F::actionMenu, 8, A::seeMoreMenuHeader, "See More Tools and Options",
       "Open extra tools, legal information, and options like quitting the app."},
      {F::onboardingStep5, 1, A::onboardingStep5Tile, "Open App to Try Zenquill",
       "Launch an app so you can practice using Zenquill on real text."},
      {F::desiredWritingTraits, 1, A::traitClear, "Clear",
       "State ideas plainly, define terms, and resolve ambiguity right away."},
      {F::desiredWritingTraits, 2, A::traitNatural, "Natural",
       "Write as you speak, relaxed rhythm, everyday phrasing, natural contractions."},
      {F::desiredWritingTraits, 3, A::traitConcise, "Concise",
       "Say each idea once in direct language, cutting filler, hedges, and repeats."},
      {F::desiredWritingTraits, 4, A::traitDetailed, "Detailed",
       "Add context, specifics, and examples so each point feels fully explained."},
      {F::desiredWritingTraits, 5, A::traitSimple, "Simple",
       "Use everyday words and short sentences, stripping out jargon."},
      {F::desiredWritingTraits, 6, A::traitAccurate, "Accurate",
       "Use verified facts, exact figures, and precise terminology."},
      {F::desiredWritingTraits, 7, A::traitFriendly, "Friendly",
       "Use warm, encouraging language and approachable phrasing."},
      {F::desiredWritingTraits, 8, A::traitProfessional, "Professional",
       "Keep a polished, objective tone appropriate for professional settings."},
      {F::desiredWritingTraits, 9, A::traitPersuasive, "Persuasive",
       "Highlight benefits, address objections, and end with a clear call to action."},
      {F::sendFeedback, 1, A::sendFeedbackSendButton, "Send Feedback",
       "Send your feedback to the founders to help us improve Zenquill."},
      {F::sendFeedback, 2, A::sendFeedbackCategoryButton, "Choose a Category",
       "Choose your feedback type to see relevent tips for writing your message."},
  };
  return rows;
}

// The order matters. The first test appends pages flow by flow in this order and compares them by
// index against expectedPages, and FlowNames compares the names in this order.
const QList<TooltipFlow> kAllFlows = {F::postOnboarding, F::actionMenu, F::onboardingStep5, F::desiredWritingTraits,
                                      F::sendFeedback};

TEST(TooltipFlowContentTest, TheTwentyOnePagesVerbatimInFlowOrder) {
  QList<PageRow> built;
  for (TooltipFlow flow : kAllFlows) {
    const TooltipContent content = tooltipFlowContent(flow);
    for (qsizetype i = 0; i < content.pages.size(); ++i) {
      const TooltipPage& page = content.pages[i];
      // ASSERT rather than EXPECT, because the next line dereferences anchorID; a page without an
      // anchor stops the test instead of reading an empty value.
      ASSERT_TRUE(page.anchorID) << "every page has an anchor";
      // The order is i + 1 to match the table's 1-based numbering; for example, actionMenu's third
      // page (i = 2) is recorded as order 3.
      built.append({flow, int(i + 1), *page.anchorID, page.title, page.body});
    }
  }
  // Checking the count first with ASSERT keeps the indexed loop below from reading past the end of
  // built when the flows yield fewer pages than the table.
  ASSERT_EQ(built.size(), 21);
  const QList<PageRow>& expected = expectedPages();
  for (qsizetype i = 0; i < expected.size(); ++i) {
    // Labels any failure with the expected title, so a mismatch names the page it happened on.
    SCOPED_TRACE(expected[i].title.toStdString());
    EXPECT_EQ(built[i].flow, expected[i].flow);
    EXPECT_EQ(built[i].order, expected[i].order);
    EXPECT_EQ(built[i].anchor, expected[i].anchor);
    EXPECT_EQ(built[i].title, expected[i].title);
    EXPECT_EQ(built[i].body, expected[i].body);
  }
}

TEST(TooltipFlowContentTest, EveryBuildIsFreshAndStartsAsStepOneOfOne) {
  for (TooltipFlow flow : kAllFlows) {
    SCOPED_TRACE(tooltipFlowName(flow).toStdString());
    const TooltipContent first = tooltipFlowContent(flow);
    const TooltipContent second = tooltipFlowContent(flow);
    // Two builds compare unequal while a copy compares equal, and the id checks below show each
    // build gets new ids, so content equality follows the page ids rather than only the texts.
    EXPECT_NE(first, second) << "fresh page identities";
    EXPECT_EQ(first, TooltipContent(first)) << "a copy is equal";
    for (qsizetype i = 0; i < first.pages.size(); ++i) {
      EXPECT_NE(first.pages[i].id, second.pages[i].id);
      EXPECT_FALSE(first.pages[i].id.isNull());
    }
    // Each flow is built on its own: it opens on page 0, has no neighbouring step, and its counter
    // is global step index 0 of 1.
    EXPECT_EQ(first.initialPageIndex, 0);
    EXPECT_FALSE(first.hasNextStep);
    EXPECT_FALSE(first.hasPreviousStep);
    EXPECT_EQ(first.globalStepIndex, 0);
    EXPECT_EQ(first.totalGlobalSteps, 1);
  }
  // Collecting the ids of all flows in one set: 21 distinct entries for 21 pages means no two
  // pages anywhere share an id, not just within one flow.
  QSet<QUuid> ids;
  for (TooltipFlow flow : kAllFlows) {
    for (const TooltipPage& page : tooltipFlowContent(flow).pages) ids.insert(page.id);
  }
  EXPECT_EQ(ids.size(), 21);
}

TEST(TooltipFlowContentTest, FlowNames) {
  QStringList names;
  for (TooltipFlow flow : kAllFlows) names << tooltipFlowName(flow);
  // Compared as one list, so both the names and their order against kAllFlows are checked.
  EXPECT_EQ(names, (QStringList{"Post-Onboarding Flow", "ActionMenu Flow", "Onboarding Step 5 Flow",
                                "Desired Writing Traits Flow", "Send Feedback Flow"}));
}

}  // namespace
}  // namespace zq
