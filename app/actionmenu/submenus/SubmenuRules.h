#pragma once

#include <QString>
#include <optional>
#include <set>
#include <vector>

#include "app/preferences/DesiredWritingProfession.h"
#include "app/preferences/DesiredWritingTrait.h"
#include "app/tooltips/TooltipAnchorID.h"

namespace zq {

// The pure rules of the writing submenus: row orders, list height and scrolling, chrome
// measurements, tooltip texts and anchors.
class SubmenuRules {
 public:
  SubmenuRules() = delete;

  static constexpr double kEstimatedRowHeight = 28;
  static constexpr double kListMargin = 10;
  static constexpr double kMinimumListHeight = 1;
  static constexpr double kScrollTolerance = 0.5;
  static constexpr double kChromeThreshold = 0.5;

  // The catalogue's ids with the selected one moved to the front (exact match), else unchanged.
  static std::vector<QString> makeSessionOrderedProfessionIDs(const std::vector<DesiredWritingProfession>& catalogue,
                                                              const QString& selectedID);

  // Selected traits first, each group in the base order.
  static std::vector<DesiredWritingTrait> selectedFirst(const std::vector<DesiredWritingTrait>& base,
                                                        const std::set<QString>& selected);
  // The session order when there is one (unknown ids skipped, traits it lacks not shown), else
  // the selected-first order.
  static std::vector<DesiredWritingTrait> displayedTraits(const std::vector<DesiredWritingTrait>& base,
                                                          const std::set<QString>& selected,
                                                          const std::vector<QString>& sessionOrder);
  // The session order (unknown ids skipped) then the catalogue's others in catalogue order.
  static std::vector<DesiredWritingProfession> displayedProfessions(
      const std::vector<DesiredWritingProfession>& catalogue, const std::vector<QString>& sessionOrder);

  // The most the option rows may take: the available height less chrome and 10, at least 1.
  static std::optional<double> optionsMaxHeight(std::optional<double> availableMenuHeight, double topChrome,
                                                double bottomChrome);
  static bool needsScroll(std::optional<double> maxOptionsHeight, size_t rowCount);
  // Whether a measured chrome height replaces the stored one.
  static bool chromeHeightChanged(double stored, double measured);

  static QString traitTooltipText(const DesiredWritingTrait& trait);
  static std::optional<QString> professionTooltipText(const DesiredWritingProfession& profession);
  static std::optional<TooltipAnchorID> traitAnchor(const QString& traitID);
};

}  // namespace zq
