#pragma once

#include <QMap>
#include <QString>
#include <cstdint>
#include <optional>

#include "app/backend/UsageEventReporter.h"

namespace zq {

// The activity window's usage events: every one carries "source" "activity_window", its surface,
// control and control type, and is attributed to the application the person works in. Sent
// before the action it reports.
class ActivityEvents {
 public:
  static const QString kSource;  // "activity_window"

  ActivityEvents() = default;
  explicit ActivityEvents(UsageEventReporter reporter) : reporter_(std::move(reporter)) {}

  void send(const QString& event, const QString& surface, const QString& control, const QString& controlType,
            QMap<QString, QString> extras = {}) const;

  // The surfaces.
  static const QString kWindowControls;  // "activity_window.window_controls"
  static const QString kSidebar;         // "activity_window.sidebar"
  static const QString kSidebarFooter;   // "activity_window.sidebar_footer"
  static const QString kEntryCard;       // "activity_window.entry_card"
  static const QString kHeader;          // "activity_window.header"
  static const QString kEmptyState;      // "activity_window.empty_state"

 private:
  UsageEventReporter reporter_;
};

}  // namespace zq
