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

  // What a presenter answers when the alert was closed without a button (Escape, the window's
  // close button): a cancel, never the first button.
  static constexpr int kDismissed = -1;

  // Shows the alert modally and answers the index of the chosen button (0 for the first), or
  // kDismissed.
  using Presenter = std::function<int(const AccessibilityAlert&)>;
  // The QMessageBox presenter: raised above other applications' windows and activated first.
  static int runModal(const AccessibilityAlert& alert);

  bool operator==(const AccessibilityAlert&) const = default;
};

}  // namespace zq
