#pragma once

#include <QString>

#include <QCoroTask>

#include "app/actionmenu/FeedbackCategory.h"
#include "app/backend/BackendWireTypes.h"
#include "app/backend/ClientMetadata.h"
#include "app/backend/UsageEventReporter.h"

namespace zq {

class BackendAPI;

// Sends one feedback message to the backend. It holds only values, so it runs on after the
// window that started it has closed. There is no retry: a failure is one log line (never the
// message) and the feedback is lost.
class FeedbackSender {
 public:
  static constexpr const char* kSource = "macos_feedback_panel";  // the backend keys on this value
  static const QString kFailurePrefix;                            // "[ZQ-Mac][Feedback] Failed to send feedback: "

  // The request body: the message unchanged, the category's wire text, the properties and the
  // client block for the host.
  static FeedbackRequestDTO makeRequest(const ClientMetadata& metadata, FeedbackCategory category,
                                        const QString& message, const UsageEventReporter::Host& host);
  // `api` must outlive the task (the application's client lives as long as the process).
  static QCoro::Task<void> send(BackendAPI& api, FeedbackCategory category, QString message,
                                UsageEventReporter::Host host);
};

}  // namespace zq
