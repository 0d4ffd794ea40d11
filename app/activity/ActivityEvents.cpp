/*
 * Defines the surface names and the one send path for activity-window usage events. A caller
 * passes an event, a surface, a control and its type, and send merges them over any extras before
 * handing the map to the reporter.
 */
#include "app/activity/ActivityEvents.h"

namespace zq {

const QString ActivityEvents::kSource = QStringLiteral("activity_window");
const QString ActivityEvents::kWindowControls = QStringLiteral("activity_window.window_controls");
const QString ActivityEvents::kSidebar = QStringLiteral("activity_window.sidebar");
const QString ActivityEvents::kSidebarFooter = QStringLiteral("activity_window.sidebar_footer");
const QString ActivityEvents::kEntryCard = QStringLiteral("activity_window.entry_card");
const QString ActivityEvents::kHeader = QStringLiteral("activity_window.header");
const QString ActivityEvents::kEmptyState = QStringLiteral("activity_window.empty_state");

void ActivityEvents::send(const QString& event, const QString& surface, const QString& control,
                          const QString& controlType, QMap<QString, QString> extras) const {
  // The four fixed keys are inserted after the extras, so an extra named source, surface, control
  // or control_type is overwritten by the fixed value.
  QMap<QString, QString> properties = std::move(extras);
  properties.insert(QStringLiteral("source"), kSource);
  properties.insert(QStringLiteral("surface"), surface);
  properties.insert(QStringLiteral("control"), control);
  properties.insert(QStringLiteral("control_type"), controlType);
  reporter_.send(event, properties);
}

}  // namespace zq
