#pragma once

#include <QString>
#include <optional>

#include "platform/ax/Element.h"
#include "platform/x11/RunningApplication.h"

namespace zq {

// The application (and its focused element) the person's text was captured from. A rewrite is
// only ever written back into this application: the apply refocuses it and refuses to write
// while another application is in front.
struct RewriteTarget {
  platform::RunningApplication application;
  ax::ElementRef element;

  qint64 pid() const { return application.processIdentifier; }
  // The name people see; the identifier when the application has no name.
  QString displayName() const {
    if (!application.localizedName.isEmpty()) return application.localizedName;
    if (!application.bundleIdentifier.isEmpty()) return application.bundleIdentifier;
    return QStringLiteral("the application");
  }
};

}  // namespace zq
