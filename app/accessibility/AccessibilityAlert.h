#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace zq {

// A modal, informational alert about reading other applications: message text, informative text
// and its buttons, the first being the default.
struct AccessibilityAlert {
  QString messageText;
  QString informativeText;
  QStringList buttons;

  // Shows the alert modally and answers the index of the chosen button (0 for the first; also 0
  // when the alert was dismissed without a choice).
  using Presenter = std::function<int(const AccessibilityAlert&)>;
  // The QMessageBox presenter: raised above other applications' windows and activated first.
  static int runModal(const AccessibilityAlert& alert);

  bool operator==(const AccessibilityAlert&) const = default;
};

}  // namespace zq
