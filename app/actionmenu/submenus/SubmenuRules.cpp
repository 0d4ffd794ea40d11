/*
 * Stateless ordering, sizing and text rules used by the writing submenus.
 */
#include "app/actionmenu/submenus/SubmenuRules.h"

#include <algorithm>
#include <cmath>

namespace zq {

std::vector<QString> SubmenuRules::makeSessionOrderedProfessionIDs(
    const std::vector<DesiredWritingProfession>& catalogue, const QString& selectedID) {
  std::vector<QString> ids;
  for (const DesiredWritingProfession& profession : catalogue) ids.push_back(profession.id);
  const auto found = std::find(ids.begin(), ids.end(), selectedID);
  // Rotating [found, found+1) to the front moves just that id. For example, [a, b, c] with c
  // selected becomes [c, a, b]. When the id is absent the order is unchanged.
  if (found != ids.end()) std::rotate(ids.begin(), found, found + 1);
  return ids;
}

// Two stable passes. For example, base [x, y, z] with {z, x} selected gives [x, z, y].
std::vector<DesiredWritingTrait> SubmenuRules::selectedFirst(const std::vector<DesiredWritingTrait>& base,
                                                             const std::set<QString>& selected) {
  std::vector<DesiredWritingTrait> result;
  for (const DesiredWritingTrait& trait : base) {
    if (selected.count(trait.id)) result.push_back(trait);
  }
  for (const DesiredWritingTrait& trait : base) {
    if (!selected.count(trait.id)) result.push_back(trait);
  }
  return result;
}

std::vector<DesiredWritingTrait> SubmenuRules::displayedTraits(const std::vector<DesiredWritingTrait>& base,
                                                               const std::set<QString>& selected,
                                                               const std::vector<QString>& sessionOrder) {
  // When there is a session order, traits missing from it are left out entirely. This differs from
  // professions, where they are appended.
  if (sessionOrder.empty()) return selectedFirst(base, selected);
  std::vector<DesiredWritingTrait> result;
  for (const QString& id : sessionOrder) {
    const auto found =
        std::find_if(base.begin(), base.end(), [&](const DesiredWritingTrait& trait) { return trait.id == id; });
    if (found != base.end()) result.push_back(*found);
  }
  return result;
}

// Example: catalogue [a, b, c, d] with order [c, e, a] gives [c, a, b, d]. e is unknown and
// skipped, and b and d follow in catalogue order.
std::vector<DesiredWritingProfession> SubmenuRules::displayedProfessions(
    const std::vector<DesiredWritingProfession>& catalogue, const std::vector<QString>& sessionOrder) {
  if (sessionOrder.empty()) return catalogue;
  std::vector<DesiredWritingProfession> result;
  for (const QString& id : sessionOrder) {
    const auto found = std::find_if(catalogue.begin(), catalogue.end(),
                                    [&](const DesiredWritingProfession& profession) { return profession.id == id; });
    if (found != catalogue.end()) result.push_back(*found);
  }
  for (const DesiredWritingProfession& profession : catalogue) {
    if (std::find(sessionOrder.begin(), sessionOrder.end(), profession.id) == sessionOrder.end()) {
      result.push_back(profession);
    }
  }
  return result;
}

std::optional<double> SubmenuRules::optionsMaxHeight(std::optional<double> availableMenuHeight, double topChrome,
                                                     double bottomChrome) {
  if (!availableMenuHeight) return std::nullopt;
  // Example: 400 available with 40 and 30 of chrome gives 400 - 40 - 30 - 10 = 320. The result
  // never drops below 1.
  return std::max(*availableMenuHeight - topChrome - bottomChrome - kListMargin, kMinimumListHeight);
}

bool SubmenuRules::needsScroll(std::optional<double> maxOptionsHeight, size_t rowCount) {
  // With no height limit the list never scrolls. With a limit of 100, four rows (112) scroll
  // because 100.5 < 112, but three rows (84) do not.
  return maxOptionsHeight && *maxOptionsHeight + kScrollTolerance < double(rowCount) * kEstimatedRowHeight;
}

bool SubmenuRules::chromeHeightChanged(double stored, double measured) {
  // Differences of 0.5 or less are treated as unchanged.
  return std::abs(stored - measured) > kChromeThreshold;
}

// Example: label "Clear" with promptLine "- Clear: Use short sentences" gives "Use short
// sentences". Without that prefix, the text after the first ": " is used, and failing that the
// whole line.
QString SubmenuRules::traitTooltipText(const DesiredWritingTrait& trait) {
  const QString prefix = QStringLiteral("- ") + trait.label + QStringLiteral(": ");
  if (trait.promptLine.startsWith(prefix)) return trait.promptLine.mid(prefix.size());
  const qsizetype colon = trait.promptLine.indexOf(QStringLiteral(": "));
  if (colon >= 0) return trait.promptLine.mid(colon + 2);
  return trait.promptLine;
}

std::optional<QString> SubmenuRules::professionTooltipText(const DesiredWritingProfession& profession) {
  if (!profession.description) return std::nullopt;
  const QString trimmed = profession.description->trimmed();
  // A description made only of whitespace counts as none, so no tooltip is shown.
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

std::optional<TooltipAnchorID> SubmenuRules::traitAnchor(const QString& traitID) {
  static const std::pair<const char*, TooltipAnchorID> kAnchors[] = {
      {"clear", TooltipAnchorID::traitClear},           {"natural", TooltipAnchorID::traitNatural},
      {"concise", TooltipAnchorID::traitConcise},       {"detailed", TooltipAnchorID::traitDetailed},
      {"simple", TooltipAnchorID::traitSimple},         {"accurate", TooltipAnchorID::traitAccurate},
      {"friendly", TooltipAnchorID::traitFriendly},     {"professional", TooltipAnchorID::traitProfessional},
      {"persuasive", TooltipAnchorID::traitPersuasive},
  };
  // The match is exact and case-sensitive. Unknown trait ids have no anchor.
  for (const auto& [id, anchor] : kAnchors) {
    if (traitID == QLatin1String(id)) return anchor;
  }
  return std::nullopt;
}

}  // namespace zq
