/*
 * One table pairs each identifier with its case name. The listing, the name lookup and the reverse
 * lookup all walk it in row order, so allTooltipAnchorIDs returns identifiers in that order. A new
 * case needs a new row here.
 */
#include "app/tooltips/TooltipAnchorID.h"

#include <array>

namespace zq {

namespace {

struct Entry {
  TooltipAnchorID id;
  const char* name;
};

// The declared size must match the row count when a case is added.
constexpr std::array<Entry, 22> kEntries{{
    {TooltipAnchorID::menuBarStatusItem, "menuBarStatusItem"},
    {TooltipAnchorID::nextRewriteButton, "nextRewriteButton"},
    {TooltipAnchorID::fastPolishButton, "fastPolishButton"},
    {TooltipAnchorID::undoRewriteButton, "undoRewriteButton"},
    {TooltipAnchorID::professionalWritingStyleMenuHeader, "professionalWritingStyleMenuHeader"},
    {TooltipAnchorID::traitsMenuHeader, "traitsMenuHeader"},
    {TooltipAnchorID::shareMenuHeader, "shareMenuHeader"},
    {TooltipAnchorID::sendFeedbackMenuHeader, "sendFeedbackMenuHeader"},
    {TooltipAnchorID::seeMoreMenuHeader, "seeMoreMenuHeader"},
    {TooltipAnchorID::sendFeedbackSendButton, "sendFeedbackSendButton"},
    {TooltipAnchorID::sendFeedbackCategoryButton, "sendFeedbackCategoryButton"},
    {TooltipAnchorID::sendFeedbackHelpButton, "sendFeedbackHelpButton"},
    {TooltipAnchorID::traitClear, "traitClear"},
    {TooltipAnchorID::traitNatural, "traitNatural"},
    {TooltipAnchorID::traitConcise, "traitConcise"},
    {TooltipAnchorID::traitDetailed, "traitDetailed"},
    {TooltipAnchorID::traitSimple, "traitSimple"},
    {TooltipAnchorID::traitAccurate, "traitAccurate"},
    {TooltipAnchorID::traitFriendly, "traitFriendly"},
    {TooltipAnchorID::traitProfessional, "traitProfessional"},
    {TooltipAnchorID::traitPersuasive, "traitPersuasive"},
    {TooltipAnchorID::onboardingStep5Tile, "onboardingStep5Tile"},
}};

}  // namespace

// The list is built on the first call and returned by reference for the rest of the run.
const QList<TooltipAnchorID>& allTooltipAnchorIDs() {
  static const QList<TooltipAnchorID> all = [] {
    QList<TooltipAnchorID> ids;
    for (const Entry& entry : kEntries) ids << entry.id;
    return ids;
  }();
  return all;
}

// The lookup is a linear scan; an identifier with no row gives an empty string.
QString tooltipAnchorIDName(TooltipAnchorID id) {
  for (const Entry& entry : kEntries) {
    if (entry.id == id) return QString::fromLatin1(entry.name);
  }
  return {};
}

// The comparison is exact and case-sensitive: "traitclear" gives nothing, while "traitClear" gives
// traitClear.
std::optional<TooltipAnchorID> tooltipAnchorIDFromName(const QString& name) {
  for (const Entry& entry : kEntries) {
    if (name == QLatin1String(entry.name)) return entry.id;
  }
  return std::nullopt;
}

}  // namespace zq
