#pragma once

#include <QString>
#include <optional>

#include "app/accessibility/SelectionSnapshot.h"
#include "platform/ax/Element.h"
#include "platform/x11/RunningApplication.h"

namespace zq {

// The application, its focused element and its window the person's text was captured from. A
// rewrite is only ever written back there: the apply brings that window back and refuses to
// write while another application, another window or another element of it has the focus.
struct RewriteTarget {
  platform::RunningApplication application;
  ax::ElementRef element;
  // The focused window at the capture; nothing when the desktop could not tell.
  std::optional<quint64> window;
  // The element's own selection and caret at the capture, whatever the capture made of them.
  SelectionSnapshot selectionAtCapture;

  qint64 pid() const { return application.processIdentifier; }
  // The name people see; the identifier when the application has no name.
  QString displayName() const {
    if (!application.localizedName.isEmpty()) return application.localizedName;
    if (!application.bundleIdentifier.isEmpty()) return application.bundleIdentifier;
    return QStringLiteral("the application");
  }
};

}  // namespace zq
