/*
 * Gives each feedback category its label, which is also the value sent and parsed back, a
 * lower-cased form for usage events, and a writing tip. Parsing and the telemetry value both
 * derive from feedbackCategoryRawValue, so changing a label changes what is accepted and reported.
 */
#include "app/actionmenu/FeedbackCategory.h"

namespace zq {

QList<FeedbackCategory> allFeedbackCategories() {
  return {FeedbackCategory::bug, FeedbackCategory::feature, FeedbackCategory::tweak, FeedbackCategory::support};
}

QString feedbackCategoryRawValue(FeedbackCategory category) {
  switch (category) {
    case FeedbackCategory::bug:
      return QStringLiteral("Bug");
    case FeedbackCategory::feature:
      return QStringLiteral("Feature");
    case FeedbackCategory::tweak:
      return QStringLiteral("Tweak");
    case FeedbackCategory::support:
      return QStringLiteral("Support");
  }
  // A value outside the enum labels itself as a bug, the fallback category.
  return QStringLiteral("Bug");
}

std::optional<FeedbackCategory> feedbackCategoryFromRawValue(const QString& rawValue) {
  for (FeedbackCategory category : allFeedbackCategories()) {
    // Case-sensitive, so "bug" parses to nothing while "Bug" gives the bug category.
    if (feedbackCategoryRawValue(category) == rawValue) return category;
  }
  return std::nullopt;
}

QString feedbackCategoryTelemetryValue(FeedbackCategory category) {
  // e.g. tweak: "Tweak" becomes "tweak".
  return feedbackCategoryRawValue(category).toLower();
}

QString feedbackCategoryTip(FeedbackCategory category) {
  switch (category) {
    case FeedbackCategory::bug:
      return QStringLiteral(
          "Please describe the bug clearly. Tell us what you tried to do, and what went wrong. Thanks");
    case FeedbackCategory::feature:
      // The wording (spelling included) is the product's own.
      return QStringLiteral("Please describe the ploblem your feature solves, and how it would work. Thanks");
    case FeedbackCategory::tweak:
      return QStringLiteral(
          "Please describe your tweak clearly. Tell us what you'd like improved, and how it helps you. Thanks");
    case FeedbackCategory::support:
      return QStringLiteral("Please describe what you need help with. Include your email so we can help you. Thanks");
  }
  // Only for a value outside the enum: no tip.
  return {};
}

}  // namespace zq
