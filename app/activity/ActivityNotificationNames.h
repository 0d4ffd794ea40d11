#pragma once

#include <QString>

namespace zq {

// Names the activity window posts and observes on the default notification centre.
struct ActivityNotificationNames {
  // Makes an open activity window reload; posted by every show, after a recorded rewrite, and
  // after a like or a delete in the window. No object.
  static const QString kActivityWindowRefresh;  // "ActivityWindowRefresh"
  // Asks the shell to open the status menu. No object.
  static const QString kOpenZenquillMenu;  // "OpenZenquillMenu"
  // Asks the shell to open the feedback form; the object is a FeedbackCategory.
  static const QString& kOpenSendFeedback;  // "OpenSendFeedback"
};

}  // namespace zq
