#pragma once

#include <QList>

#include "app/tooltips/TooltipPage.h"

namespace zq {

// What one tooltip card shows: its pages, the page shown first, and the card's place in a longer
// tour. Equal only when every field is, pages compared with their identities.
struct TooltipContent {
  QList<TooltipPage> pages;
  // Clamped into the pages by whoever shows it.
  int initialPageIndex = 0;
  // Another step of the tour follows: the last page's button reads "Next" and completes the card
  // without closing it.
  bool hasNextStep = false;
  // A step of the tour precedes: Back on the first page stays enabled and asks for it.
  bool hasPreviousStep = false;
  // Zero-based position of this card in the tour, and the number of cards; the counter reads
  // (globalStepIndex + page + 1) / totalGlobalSteps.
  int globalStepIndex = 0;
  int totalGlobalSteps = 1;

  bool operator==(const TooltipContent&) const = default;
};

}  // namespace zq
