#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace zq {

// The categories of the feedback form, in menu order; the first one is the fallback.
enum class FeedbackCategory { bug, feature, tweak, support };

// Every category, in menu order.
QList<FeedbackCategory> allFeedbackCategories();
// "Bug", "Feature", "Tweak", "Support": the label and the value sent with the feedback.
QString feedbackCategoryRawValue(FeedbackCategory category);
// Exact, case-sensitive match of a raw value.
std::optional<FeedbackCategory> feedbackCategoryFromRawValue(const QString& rawValue);
// The raw value lower-cased, as usage events carry it.
QString feedbackCategoryTelemetryValue(FeedbackCategory category);
// The writing tip the form shows above its message editor.
QString feedbackCategoryTip(FeedbackCategory category);

}  // namespace zq
