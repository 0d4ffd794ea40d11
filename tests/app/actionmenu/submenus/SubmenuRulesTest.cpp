/*
 * Tests the plain rules behind the submenus. These cover the order of trait and profession rows,
 * the height limit and scroll decision of the options list, and the fade stops at its scrolled
 * edges. They also cover tooltip text taken from prompt lines and descriptions, and the feedback
 * category values. Each case is a function call on fixed input, so the tables double as worked
 * examples of each rule.
 */
#include <gtest/gtest.h>

#include "app/actionmenu/submenus/SubmenuFade.h"
#include "app/actionmenu/submenus/SubmenuRules.h"
#include "app/actionmenu/FeedbackCategory.h"

using zq::DesiredWritingProfession;
using zq::DesiredWritingTrait;
using zq::FeedbackCategory;
using zq::SubmenuFade;
using zq::SubmenuRules;

namespace {

// Builds traits from ids. "clear" becomes id "clear", label "Clear", prompt line "- Clear: about
// clear" and flag false.
std::vector<DesiredWritingTrait> traits(std::initializer_list<const char*> ids) {
  std::vector<DesiredWritingTrait> result;
  for (const char* id : ids) {
    QString label = QString::fromLatin1(id);
    label[0] = label[0].toUpper();
    result.push_back({QString::fromLatin1(id), label, QStringLiteral("- %1: about %2").arg(label, id), false});
  }
  return result;
}

// Professions whose name is their id and that have no description.
std::vector<DesiredWritingProfession> professions(std::initializer_list<const char*> ids) {
  std::vector<DesiredWritingProfession> result;
  for (const char* id : ids) result.push_back({QString::fromLatin1(id), QString::fromLatin1(id), std::nullopt});
  return result;
}

// Collects the ids of any sequence whose items have an id field.
QStringList ids(const auto& items) {
  QStringList result;
  for (const auto& item : items) result << item.id;
  return result;
}

// This non-template overload wins for plain vectors of ids, whose strings have no id field.
QStringList ids(const std::vector<QString>& items) { return QStringList(items.begin(), items.end()); }

TEST(TraitRowOrder, SelectedFirstThenFixedForTheShowing) {
  const auto catalogue = traits(
      {"clear", "natural", "concise", "detailed", "simple", "accurate", "friendly", "professional", "persuasive"});
  // With no session order, selected traits come first in catalogue order, and the rest follow in
  // catalogue order.
  EXPECT_EQ(ids(SubmenuRules::displayedTraits(catalogue, {"natural", "friendly"}, {})),
            QStringList({"natural", "friendly", "clear", "concise", "detailed", "simple", "accurate", "professional",
                         "persuasive"}));
  // The store orders by the application's usage (concise 5, clear 2); selected {natural} first.
  const auto byUsage = traits(
      {"concise", "clear", "natural", "detailed", "simple", "accurate", "friendly", "professional", "persuasive"});
  EXPECT_EQ(ids(SubmenuRules::displayedTraits(byUsage, {"natural"}, {})),
            QStringList({"natural", "concise", "clear", "detailed", "simple", "accurate", "friendly", "professional",
                         "persuasive"}));
  // A fixed session order wins over a new selection; unknown ids are skipped, missing traits not shown.
  EXPECT_EQ(ids(SubmenuRules::displayedTraits(catalogue, {"clear"}, {"natural", "gone", "clear"})),
            QStringList({"natural", "clear"}));
}

TEST(ProfessionRowOrder, SessionOrderThenNewcomers) {
  const auto catalogue = professions({"general", "legal", "medical", "academic", "technical"});
  // The selected profession moves to the front, and the others keep catalogue order.
  EXPECT_EQ(ids(SubmenuRules::makeSessionOrderedProfessionIDs(catalogue, "medical")),
            QStringList({"medical", "general", "legal", "academic", "technical"}));
  EXPECT_EQ(ids(SubmenuRules::makeSessionOrderedProfessionIDs(catalogue, "general")),
            QStringList({"general", "legal", "medical", "academic", "technical"}));
  // Matching is exact: a different case, a leading space or an unknown id leaves catalogue order
  // unchanged.
  for (const char* miss : {"Medical", " medical", "unknown"}) {
    EXPECT_EQ(ids(SubmenuRules::makeSessionOrderedProfessionIDs(catalogue, miss)),
              QStringList({"general", "legal", "medical", "academic", "technical"}))
        << miss;
  }
  // An empty catalogue gives an empty order.
  EXPECT_TRUE(SubmenuRules::makeSessionOrderedProfessionIDs({}, "general").empty());

  const auto small = professions({"general", "legal", "medical"});
  // A stored session order comes first with unknown ids dropped. Professions it lacks still follow
  // in catalogue order, whereas traits missing from a session order are not shown at all.
  EXPECT_EQ(ids(SubmenuRules::displayedProfessions(small, {"legal", "gone"})),
            QStringList({"legal", "general", "medical"}));
  EXPECT_EQ(ids(SubmenuRules::displayedProfessions(small, {})), QStringList({"general", "legal", "medical"}));
}

TEST(SubmenuListHeight, Table) {
  struct Case {
    std::optional<double> available;
    double top;
    double bottom;
    size_t rows;
    std::optional<double> maxHeight;
    bool scrolls;
  };
  // Each limit is the available height minus top, bottom and 10. For example, 300 − 30 − 60 − 10 =
  // 200 and 239.5 − 40 − 50 − 10 = 139.5. The limit never drops below 1: 20 − 30 − 60 − 10 would
  // be −80. At 200, eight rows scroll and seven fit. With no available height there is no limit,
  // and nothing scrolls even at 50 rows.
  const Case cases[] = {
      {300, 30, 60, 8, 200, true},  {300, 30, 60, 7, 200, false},
      {300, 40, 70, 9, 180, true},  {200, 30, 60, 5, 100, true},
      {300, 30, 60, 5, 200, false}, {239.5, 40, 50, 5, 139.5, false},
      {20, 30, 60, 1, 1, true},     {std::nullopt, 30, 60, 50, std::nullopt, false},
  };
  for (const Case& c : cases) {
    const auto max = SubmenuRules::optionsMaxHeight(c.available, c.top, c.bottom);
    EXPECT_EQ(max, c.maxHeight) << c.available.value_or(-1);
    EXPECT_EQ(SubmenuRules::needsScroll(max, c.rows), c.scrolls) << c.available.value_or(-1) << " " << c.rows;
  }
  // A height counts as changed only when it moves by more than half a unit either way: 30.5 does
  // not count, while 30.6 and 29 do.
  EXPECT_FALSE(SubmenuRules::chromeHeightChanged(30, 30.4));
  EXPECT_FALSE(SubmenuRules::chromeHeightChanged(30, 30.5));
  EXPECT_TRUE(SubmenuRules::chromeHeightChanged(30, 30.6));
  EXPECT_TRUE(SubmenuRules::chromeHeightChanged(30, 29));
}

TEST(SubmenuFadeStops, Table) {
  struct Case {
    const char* name;
    double h;
    double scrolled;
    double remaining;
    SubmenuFade expected;
  };
  // Each expected value lists the top flag and stop, then the bottom stop and flag. A fade covers
  // 12 as a share of the height, so 12 / 200 = 0.06 here.
  const Case cases[] = {
      {"at rest: only the bottom fades", 200, 0, 100, {false, 0, 1 - 12.0 / 200, true}},
      {"at the end: only the top fades", 200, 100, 0, {true, 12.0 / 200, 1, false}},
      {"in the middle: both", 200, 50, 50, {true, 12.0 / 200, 1 - 12.0 / 200, true}},
      {"an overflow of exactly 1 fades nothing", 200, 1, 1, {false, 0, 1, false}},
      {"1.5 fades that edge", 200, 1.5, 0, {true, 12.0 / 200, 1, false}},
      {"height 16: half of it", 16, 5, 5, {true, 0.5, 0.5, true}},
      {"height 1 or less", 1, 5, 5, {true, 0.5, 0.5, true}},
      {"nothing hidden", 200, 0, 0, {false, 0, 1, false}},
  };
  // An edge fades only when more than 1 is hidden past it. At a height of 16 or less, 12 / 16 =
  // 0.75 would pass the middle, so both stops meet at 0.5.
  for (const Case& c : cases) EXPECT_EQ(SubmenuFade::stops(c.h, c.scrolled, c.remaining), c.expected) << c.name;
  // A negative offset of −30 gives a top overflow of 30, and a positive one gives none. (0, 300,
  // 200) gives 100, and moving the first argument to −100 removes it. A NaN gives 0, not NaN.
  EXPECT_EQ(SubmenuFade::topOverflow(-30), 30);
  EXPECT_EQ(SubmenuFade::topOverflow(5), 0);
  EXPECT_EQ(SubmenuFade::bottomOverflow(0, 300, 200), 100);
  EXPECT_EQ(SubmenuFade::bottomOverflow(-100, 300, 200), 0);
  EXPECT_EQ(SubmenuFade::bottomOverflow(0, qQNaN(), 200), 0);
}

TEST(TooltipTexts, TraitsAndProfessions) {
  DesiredWritingTrait clear{"clear", "Clear",
                            "- Clear: State ideas plainly, define terms, and resolve ambiguity immediately.", false};
  // The tooltip is the prompt line after its first colon, trimmed. Later colons stay, and a line
  // with no colon is used whole.
  EXPECT_EQ(SubmenuRules::traitTooltipText(clear),
            "State ideas plainly, define terms, and resolve ambiguity immediately.");
  clear.promptLine = "* Lucid: keep it short: really";
  EXPECT_EQ(SubmenuRules::traitTooltipText(clear), "keep it short: really");
  clear.promptLine = "no colon here";
  EXPECT_EQ(SubmenuRules::traitTooltipText(clear), "no colon here");

  // A missing or whitespace-only description gives no tooltip; otherwise the description is
  // trimmed.
  EXPECT_FALSE(SubmenuRules::professionTooltipText({"a", "A", std::nullopt}));
  EXPECT_FALSE(SubmenuRules::professionTooltipText({"a", "A", QStringLiteral(" \n\t ")}));
  EXPECT_EQ(SubmenuRules::professionTooltipText({"a", "A", QStringLiteral("  For courts. \n")}), "For courts.");

  // Anchors exist only for known trait ids written in exact case.
  EXPECT_EQ(SubmenuRules::traitAnchor("persuasive"), zq::TooltipAnchorID::traitPersuasive);
  EXPECT_FALSE(SubmenuRules::traitAnchor("Clear"));
  EXPECT_FALSE(SubmenuRules::traitAnchor("warm"));
}

TEST(FeedbackCategories, RawValuesTipsAndTelemetry) {
  QStringList labels;
  // The categories come in the order allFeedbackCategories lists them. Raw values are capitalised
  // and parsed case-sensitively, and telemetry values are lower case.
  for (FeedbackCategory category : zq::allFeedbackCategories()) labels << zq::feedbackCategoryRawValue(category);
  EXPECT_EQ(labels, QStringList({"Bug", "Feature", "Tweak", "Support"}));
  EXPECT_EQ(zq::feedbackCategoryFromRawValue("Bug"), FeedbackCategory::bug);
  EXPECT_FALSE(zq::feedbackCategoryFromRawValue("bug"));
  EXPECT_FALSE(zq::feedbackCategoryFromRawValue("BUG"));
  EXPECT_EQ(zq::feedbackCategoryTelemetryValue(FeedbackCategory::tweak), "tweak");
  // The tip text is pinned character for character.
  EXPECT_EQ(zq::feedbackCategoryTip(FeedbackCategory::feature),
            "Please describe the ploblem your feature solves, and how it would work. Thanks");
  EXPECT_TRUE(zq::feedbackCategoryTip(FeedbackCategory::support).contains("Include your email"));
}

}  // namespace
